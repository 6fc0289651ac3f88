import { ChevronLeft, ChevronRight } from "lucide-react";
import { AppLink, cn, HomeIcon, Tooltip, useAppNavigate } from "@/design";
import { SearchBox } from "@/features/browse";
import { AccountMenu } from "./AccountMenu";
import { isMacUserAgent, WindowControlsSlot } from "./WindowControls";
import { windowDragHandlers } from "./WindowDragRegion";

export interface TitleBarAccount {
  displayName: string;
  handle: string | null;
  avatarUrl: string | null;
}

const roundButton =
  "focus-ring flex items-center justify-center rounded-full text-textMuted transition-colors hover:bg-white/8 hover:text-textBase";

/** The layout's header: it moves the window, navigates, searches and holds the account and the window buttons. */
export function TitleBar({ account }: { account: TitleBarAccount }) {
  const navigate = useAppNavigate();
  const mac = isMacUserAgent(navigator.userAgent);
  return (
    <header
      data-drag-region=""
      {...windowDragHandlers}
      className={cn("flex h-16 shrink-0 items-center select-none", mac ? "pr-3 pl-[84px]" : "pl-3")}
    >
      <div data-drag-region="" className="flex flex-1 items-center gap-1">
        <Tooltip content="Go back" side="bottom">
          <button type="button" aria-label="Go back" onClick={navigate.back} className={cn(roundButton, "h-9 w-9")}>
            <ChevronLeft size={20} aria-hidden="true" />
          </button>
        </Tooltip>
        <Tooltip content="Go forward" side="bottom">
          <button type="button" aria-label="Go forward" onClick={navigate.forward} className={cn(roundButton, "h-9 w-9")}>
            <ChevronRight size={20} aria-hidden="true" />
          </button>
        </Tooltip>
      </div>
      <div data-drag-region="" className="flex w-full max-w-[560px] items-center gap-2 px-2">
        <Tooltip content="Home" side="bottom">
          <AppLink href="/home" aria-label="Home" className={cn(roundButton, "liquid-chrome h-12 w-12 text-textBase")}>
            <HomeIcon width={22} height={22} aria-hidden="true" />
          </AppLink>
        </Tooltip>
        <div data-no-drag="" className="min-w-0 flex-1">
          <SearchBox />
        </div>
      </div>
      <div data-drag-region="" className="flex h-full flex-1 items-center justify-end gap-3">
        <AccountMenu displayName={account.displayName} handle={account.handle} avatarUrl={account.avatarUrl} />
        <WindowControlsSlot />
      </div>
    </header>
  );
}
