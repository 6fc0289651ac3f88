import type { SVGProps } from "react";

// The inline icons of the player, the navigation and the like toggles. Each fills with the
// current text colour; the shuffle and repeat icons carry their on state in data-active.

export type IconProps = SVGProps<SVGSVGElement> & { className?: string };
export type ToggleIconProps = IconProps & { active?: boolean };

function svg24(props: IconProps) {
  return { viewBox: "0 0 24 24", fill: "currentColor", "aria-hidden": true, focusable: false, ...props } as const;
}
function svg16(props: IconProps) {
  return { viewBox: "0 0 16 16", fill: "currentColor", "aria-hidden": true, focusable: false, ...props } as const;
}

export function HomeIcon(props: IconProps) {
  return (
    <svg {...svg24(props)}>
      <path fillRule="evenodd" d="M12 2.2 2.5 9.6V21a1 1 0 0 0 1 1h6v-7h5v7h6a1 1 0 0 0 1-1V9.6L12 2.2zM4.5 10.6 12 4.7l7.5 5.9V20h-3v-6a1 1 0 0 0-1-1h-7a1 1 0 0 0-1 1v6h-3v-9.4z" />
    </svg>
  );
}

export function LibraryIcon(props: IconProps) {
  return (
    <svg {...svg24(props)}>
      <rect x="3" y="3" width="2" height="18" rx="1" />
      <rect x="8.5" y="3" width="2" height="18" rx="1" />
      <path fillRule="evenodd" d="m14.2 4.4 1.9-.6 5.6 16.1-1.9.7-5.6-16.2z" />
    </svg>
  );
}

export function AddToLibraryIcon(props: IconProps) {
  return (
    <svg {...svg24(props)}>
      <path fillRule="evenodd" d="M12 2a10 10 0 1 1 0 20 10 10 0 0 1 0-20zm0 2a8 8 0 1 0 0 16 8 8 0 0 0 0-16z" />
      <path d="M11 7.5h2V11h3.5v2H13v3.5h-2V13H7.5v-2H11V7.5z" />
    </svg>
  );
}

export function SavedInLibraryIcon(props: IconProps) {
  return (
    <svg {...svg24(props)}>
      <path fillRule="evenodd" d="M12 2a10 10 0 1 1 0 20 10 10 0 0 1 0-20zm4.3 6.3-5.8 5.8-2.8-2.8-1.4 1.4 4.2 4.2 7.2-7.2-1.4-1.4z" />
    </svg>
  );
}

export function ShuffleIcon({ active, ...props }: ToggleIconProps) {
  return (
    <svg {...svg16(props)} data-active={active ? "true" : "false"}>
      <path d="M11.5 1.5 15 4.25 11.5 7V5H10L4.6 12H1v-1.5h2.9L9.3 3.5h2.2v-2z" />
      <path d="M1 3.5h3.6l1.9 2.5-.9 1.2-1.8-2.2H1V3.5zm8.4 5.3 1.3 1.7h.8v-2L15 11.25 11.5 14v-2H9.9L8.5 10l.9-1.2z" />
    </svg>
  );
}

export function PreviousIcon(props: IconProps) {
  return (
    <svg {...svg16(props)}>
      <rect x="2" y="2" width="2" height="12" rx="0.75" />
      <path d="M14 2.3v11.4a.6.6 0 0 1-.9.5L4.8 8.5a.6.6 0 0 1 0-1l8.3-5.7a.6.6 0 0 1 .9.5z" />
    </svg>
  );
}

export function NextIcon(props: IconProps) {
  return (
    <svg {...svg16(props)}>
      <rect x="12" y="2" width="2" height="12" rx="0.75" />
      <path d="M2 2.3v11.4a.6.6 0 0 0 .9.5l8.3-5.7a.6.6 0 0 0 0-1L2.9 1.8a.6.6 0 0 0-.9.5z" />
    </svg>
  );
}

export function PlayIcon(props: IconProps) {
  return (
    <svg {...svg16(props)}>
      <path d="M4 2.1v11.8a.7.7 0 0 0 1.06.6l9.6-5.9a.7.7 0 0 0 0-1.2l-9.6-5.9A.7.7 0 0 0 4 2.1z" />
    </svg>
  );
}

export function PauseIcon(props: IconProps) {
  return (
    <svg {...svg16(props)}>
      <rect x="3" y="2" width="3.5" height="12" rx="0.8" />
      <rect x="9.5" y="2" width="3.5" height="12" rx="0.8" />
    </svg>
  );
}

// The two arrows chasing each other, shared by both repeat icons.
const repeatArrows =
  "M4 3h7.5V1L14.5 4l-3 3V4.5H4A1.5 1.5 0 0 0 2.5 6v2H1V6a3 3 0 0 1 3-3zm8 10H4.5v2L1.5 12l3-3v2.5H12A1.5 1.5 0 0 0 13.5 10V8H15v2a3 3 0 0 1-3 3z";

export function RepeatIcon({ active, ...props }: ToggleIconProps) {
  return (
    <svg {...svg16(props)} data-active={active ? "true" : "false"}>
      <path d={repeatArrows} />
    </svg>
  );
}

export function RepeatOneIcon(props: IconProps) {
  return (
    <svg {...svg16(props)}>
      <path d={repeatArrows} />
      <path d="M7.3 6.2 8.6 5.6h.9v5H8.3V7.1l-.9.4-.1-1.3z" />
    </svg>
  );
}

function Speaker() {
  return <path d="M1.5 5.5h2.8L8 2.3v11.4L4.3 10.5H1.5a.5.5 0 0 1-.5-.5V6a.5.5 0 0 1 .5-.5z" />;
}

export function VolumeHighIcon(props: IconProps) {
  return (
    <svg {...svg16(props)}>
      <Speaker />
      <path d="M10 5.2a3.4 3.4 0 0 1 0 5.6l-.8-1.2a2 2 0 0 0 0-3.2l.8-1.2z" />
      <path d="M11.6 2.6a6.4 6.4 0 0 1 0 10.8l-.8-1.2a5 5 0 0 0 0-8.4l.8-1.2z" />
    </svg>
  );
}

export function VolumeLowIcon(props: IconProps) {
  return (
    <svg {...svg16(props)}>
      <Speaker />
      <path d="M10 5.2a3.4 3.4 0 0 1 0 5.6l-.8-1.2a2 2 0 0 0 0-3.2l.8-1.2z" />
    </svg>
  );
}

export function VolumeMutedIcon(props: IconProps) {
  return (
    <svg {...svg16(props)}>
      <Speaker />
      <path d="m10.2 5.4 1.8 1.8 1.8-1.8 1 1L13 8.2 14.8 10l-1 1L12 9.2 10.2 11l-1-1L11 8.2 9.2 6.4l1-1z" />
    </svg>
  );
}

export function QueueIcon(props: IconProps) {
  return (
    <svg {...svg16(props)}>
      <path fillRule="evenodd" d="M3.5 1.5h9a2.5 2.5 0 0 1 0 5h-9a2.5 2.5 0 0 1 0-5zm0 1.5a1 1 0 0 0 0 2h9a1 1 0 1 0 0-2h-9z" />
      <rect x="1" y="9" width="14" height="1.5" rx="0.75" />
      <rect x="1" y="12.5" width="14" height="1.5" rx="0.75" />
    </svg>
  );
}

export function LyricsIcon(props: IconProps) {
  return (
    <svg {...svg16(props)}>
      <path fillRule="evenodd" d="M11 1a4 4 0 1 1-1.2 7.8L4.4 14.2a1.6 1.6 0 0 1-2.3-2.3l5.3-5.4A4 4 0 0 1 11 1zm0 1.5a2.5 2.5 0 1 0 0 5 2.5 2.5 0 0 0 0-5zM8.4 8.6 3.2 13l-.2-.2 4.4-5.2 1 1z" />
    </svg>
  );
}

export function FullScreenIcon(props: IconProps) {
  return (
    <svg {...svg16(props)}>
      <path d="M9.5 1.5H14.5V6.5H13V4L10 7 9 6l3-3H9.5V1.5zM6.5 14.5H1.5V9.5H3V12L6 9l1 1-3 3h2.5v1.5z" />
    </svg>
  );
}
