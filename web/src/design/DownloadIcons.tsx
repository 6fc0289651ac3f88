// The three marks of a download: not downloaded, downloading (a ring filling up) and
// downloaded. Track rows, the downloads screen and the collection button draw the same ones.

interface IconProps {
  size?: number;
  className?: string;
}

const arrow = "M12 7v8.2m0 0-3.4-3.4M12 15.2l3.4-3.4";

export function DownloadIcon({ size = 32, className }: IconProps) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" aria-hidden="true" className={className}>
      <circle cx="12" cy="12" r="10" stroke="currentColor" strokeWidth="1.6" />
      <path d={arrow} stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

export function DownloadedIcon({ size = 32, className }: IconProps) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" aria-hidden="true" className={className}>
      <circle cx="12" cy="12" r="11" className="fill-brand" />
      <path d={arrow} stroke="black" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

/** A ring that fills with the share done; a sliver shows even before the first bytes arrive. */
export function DownloadProgressRing({ fraction, size = 32, className }: IconProps & { fraction: number }) {
  const share = Math.min(1, Math.max(0.04, Number.isFinite(fraction) ? fraction : 0));
  const radius = 10;
  const circumference = 2 * Math.PI * radius;
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" aria-hidden="true" className={className}>
      <circle cx="12" cy="12" r={radius} stroke="white" strokeOpacity="0.18" strokeWidth="1.8" />
      <circle
        cx="12"
        cy="12"
        r={radius}
        className="stroke-brand transition-[stroke-dashoffset] duration-500 motion-reduce:transition-none"
        strokeWidth="1.8"
        strokeLinecap="round"
        strokeDasharray={circumference}
        strokeDashoffset={circumference * (1 - share)}
        transform="rotate(-90 12 12)"
      />
      <path d={arrow} stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}
