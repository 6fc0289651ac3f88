import { Modal } from "@/design";
import { useShortcutsDialogStore } from "./keyboardShortcuts";

export const shortcutHelpGroups: readonly { title: string; rows: readonly { keys: string; label: string }[] }[] = [
  {
    title: "Playback",
    rows: [
      { keys: "Space", label: "Play / pause" },
      { keys: "Ctrl + →", label: "Next" },
      { keys: "Ctrl + ←", label: "Previous" },
      { keys: "Shift + →", label: "Seek forward 5 seconds" },
      { keys: "Shift + ←", label: "Seek back 5 seconds" },
      { keys: "Ctrl + ↑", label: "Volume up" },
      { keys: "Ctrl + ↓", label: "Volume down" },
      { keys: "M  or  Ctrl + Shift + ↓", label: "Mute / unmute" },
      { keys: "Ctrl + S", label: "Shuffle" },
      { keys: "Ctrl + R", label: "Repeat" },
      { keys: "Alt + Shift + B", label: "Like / unlike the song playing" },
    ],
  },
  {
    title: "Go to",
    rows: [
      { keys: "Alt + Shift + H", label: "Home" },
      { keys: "Ctrl + K  or  Ctrl + L", label: "Search" },
      { keys: "Alt + Shift + 0", label: "Your Library" },
      { keys: "Alt + Shift + 1", label: "Playlists" },
      { keys: "Alt + Shift + 3", label: "Artists" },
      { keys: "Alt + Shift + 4", label: "Albums" },
      { keys: "Alt + Shift + S", label: "Liked Songs" },
      { keys: "Alt + Shift + M", label: "Made for you" },
      { keys: "Alt + Shift + J", label: "Now playing, full screen" },
      { keys: "Alt + Shift + Q", label: "Queue" },
      { keys: "Ctrl + ,", label: "Preferences" },
      { keys: "Alt + ←  /  Alt + →", label: "Back / forward" },
    ],
  },
  {
    title: "View",
    rows: [
      { keys: "Alt + Shift + R", label: "Now playing sidebar" },
      { keys: "Alt + Shift + L", label: "Your Library sidebar" },
      { keys: "Ctrl + F", label: "Find in this list" },
      { keys: "F11", label: "Full screen" },
      { keys: "Ctrl + Shift + M", label: "Mini player" },
      { keys: "Esc", label: "Leave full screen" },
      { keys: "Ctrl + +  /  Ctrl + -", label: "Maximize / restore or minimize the window" },
      { keys: "Ctrl + /  or  Shift + ?", label: "Keyboard shortcuts" },
    ],
  },
];

/** The help table of the keyboard shortcuts, opened by Ctrl + / or Shift + ?. */
export function ShortcutsDialog() {
  const open = useShortcutsDialogStore((s) => s.open);
  const setOpen = useShortcutsDialogStore((s) => s.setOpen);
  return (
    <Modal isOpen={open} onClose={() => setOpen(false)} title="Keyboard shortcuts" className="max-w-[42rem]">
      <div role="dialog" aria-modal="true" aria-label="Keyboard shortcuts" className="-mr-2 max-h-[70vh] overflow-y-auto pr-2">
        {shortcutHelpGroups.map((group) => (
          <section key={group.title} aria-labelledby={`shortcuts-${group.title}`} className="mb-6 last:mb-0">
            <h3 id={`shortcuts-${group.title}`} className="mb-2 text-[11px] font-bold tracking-wider text-textMuted uppercase">
              {group.title}
            </h3>
            <ul className="flex flex-col">
              {group.rows.map((row) => (
                <li key={row.label} className="flex items-center justify-between gap-4 border-b border-white/6 py-2 text-[14px] last:border-0">
                  <span>{row.label}</span>
                  <kbd className="shrink-0 rounded-[6px] bg-white/8 px-2 py-0.5 font-mono text-[12px] whitespace-pre text-textBase">{row.keys}</kbd>
                </li>
              ))}
            </ul>
          </section>
        ))}
      </div>
    </Modal>
  );
}
