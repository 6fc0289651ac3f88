import { startWindowDrag } from "./WindowDragRegion";

export interface TitleBarAccount {
  displayName: string;
  handle: string | null;
  avatarUrl: string | null;
}

/** The layout's header: it moves the window and names the signed-in account. */
export function TitleBar({ account }: { account: TitleBarAccount }) {
  return (
    <header onMouseDown={startWindowDrag} className="flex h-16 shrink-0 select-none items-center justify-between px-3">
      <span className="font-bold">Tarvello</span>
      <span className="text-sm text-textMuted">{account.displayName}</span>
    </header>
  );
}
