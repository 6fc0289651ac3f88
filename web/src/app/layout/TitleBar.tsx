import { SearchBox } from "@/features/browse";
import { startWindowDrag } from "./WindowDragRegion";

export interface TitleBarAccount {
  displayName: string;
  handle: string | null;
  avatarUrl: string | null;
}

/** The layout's header: it moves the window, holds the search box and names the signed-in account. */
export function TitleBar({ account }: { account: TitleBarAccount }) {
  return (
    <header onMouseDown={startWindowDrag} className="grid h-16 shrink-0 select-none grid-cols-[1fr_minmax(0,28rem)_1fr] items-center gap-4 px-3">
      <span className="font-bold">Tarvello</span>
      <SearchBox />
      <span className="justify-self-end truncate text-sm text-textMuted">{account.displayName}</span>
    </header>
  );
}
