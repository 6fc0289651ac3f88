import { Loader2, Pause, Play } from "lucide-react";
import { focusRing } from "./styles";

interface PlayButtonProps {
  label: string;
  playing?: boolean;
  busy?: boolean;
  size?: "sm" | "md" | "lg";
  className?: string;
  onClick(): void;
}

const sizes = { sm: "size-10", md: "size-12", lg: "size-14" } as const;

export function PlayButton({ label, playing = false, busy = false, size = "md", className = "", onClick }: PlayButtonProps) {
  const Icon = busy ? Loader2 : playing ? Pause : Play;
  return (
    <button
      type="button"
      aria-label={label}
      disabled={busy}
      onClick={(event) => {
        event.stopPropagation();
        event.preventDefault();
        onClick();
      }}
      className={`grid ${sizes[size]} shrink-0 place-items-center rounded-full bg-brand text-[#000] shadow-lg transition-transform hover:scale-105 active:scale-95 disabled:cursor-wait ${focusRing} ${className}`}
    >
      <Icon aria-hidden className={`size-5 ${busy ? "animate-spin" : ""} ${!busy && !playing ? "translate-x-px" : ""}`} fill={busy ? "none" : "currentColor"} />
    </button>
  );
}
