import { useEffect, useState } from "react";
import { closeWindow, isWindowMaximized, minimizeWindow, toggleMaximizeWindow } from "@/host";

const ignore = () => undefined;
const settleDelaysMs = [250, 1000];

export function isMacUserAgent(userAgent: string): boolean {
  return userAgent.includes("Macintosh");
}

function WindowIcon({ kind }: { kind: "minimize" | "maximize" | "restore" | "close" }) {
  return (
    <svg width="10" height="10" viewBox="0 0 10 10" fill="none" stroke="currentColor" strokeWidth="1" aria-hidden="true">
      {kind === "minimize" && <path d="M0 5.5h10" />}
      {kind === "maximize" && <rect x="0.5" y="0.5" width="9" height="9" />}
      {kind === "restore" && (
        <>
          <rect x="0.5" y="2.5" width="7" height="7" />
          <path d="M2.5 2.5V0.5h7v7h-2" />
        </>
      )}
      {kind === "close" && <path d="M0.5 0.5l9 9M9.5 0.5l-9 9" />}
    </svg>
  );
}

// Plain class strings: the controls are drawn before the sign-in screen, whose first load
// does without the class merger.
const buttonClass =
  "focus-ring flex h-full w-[46px] items-center justify-center text-textMuted transition-colors hover:text-white focus-visible:text-white";

/** Minimise, maximise or restore, and close; the label follows the window's maximised state. */
export function WindowControls() {
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    let live = true;
    // The host sends no resize event of its own; the page's resize serves, as the window's size is the page's.
    const read = () => {
      isWindowMaximized().then((value) => {
        if (live && typeof value === "boolean") setMaximized(value);
      }, ignore);
    };
    // The window manager may report the new maximised state only after the page has its new
    // size, so a resize is read at once and again as the change settles.
    let settling: ReturnType<typeof setTimeout>[] = [];
    const onResize = () => {
      read();
      settling.forEach(clearTimeout);
      settling = settleDelaysMs.map((delay) => setTimeout(read, delay));
    };
    read();
    window.addEventListener("resize", onResize);
    return () => {
      live = false;
      settling.forEach(clearTimeout);
      window.removeEventListener("resize", onResize);
    };
  }, []);

  const maximizeLabel = maximized ? "Restore" : "Maximize";
  return (
    <div className="flex h-full shrink-0 items-stretch">
      <button type="button" aria-label="Minimize" title="Minimize" onClick={() => minimizeWindow().catch(ignore)} className={`${buttonClass} hover:bg-white/10`}>
        <WindowIcon kind="minimize" />
      </button>
      <button type="button" aria-label={maximizeLabel} title={maximizeLabel} onClick={() => toggleMaximizeWindow().catch(ignore)} className={`${buttonClass} hover:bg-white/10`}>
        <WindowIcon kind={maximized ? "restore" : "maximize"} />
      </button>
      <button type="button" aria-label="Close" title="Close" onClick={() => closeWindow().catch(ignore)} className={`${buttonClass} hover:bg-[#e81123]`}>
        <WindowIcon kind="close" />
      </button>
    </div>
  );
}

/** The window buttons where the page draws them: everywhere but macOS, where the system does. */
export function WindowControlsSlot() {
  return isMacUserAgent(navigator.userAgent) ? null : <WindowControls />;
}
