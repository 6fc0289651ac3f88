// The three marks of a download: not downloaded, downloading (a ring filling up) and
// downloaded. Track rows and the collection button draw the same ones.

interface IconProps {
  size?: number;
  className?: string;
}

export function DownloadIcon({ size = 32, className }: IconProps) {
  return (
    <svg width={size} height={size} viewBox="0 0 32 32" fill="none" aria-hidden="true" className={className}>
      <circle cx="16" cy="16" r="14" stroke="currentColor" strokeWidth="2" />
      <path d="M16 9v12m0 0-5-5m5 5 5-5" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

export function DownloadedIcon({ size = 32, className }: IconProps) {
  return (
    <svg width={size} height={size} viewBox="0 0 32 32" fill="none" aria-hidden="true" className={className}>
      <circle cx="16" cy="16" r="15" className="fill-brand" />
      <path d="M16 9v12m0 0-5-5m5 5 5-5" stroke="black" strokeWidth="2.5" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

export function DownloadProgressRing({ fraction, size = 32, className }: IconProps & { fraction: number }) {
  const share = Math.min(1, Math.max(0, Number.isFinite(fraction) ? fraction : 0));
  const radius = 13;
  const circumference = 2 * Math.PI * radius;
  return (
    <svg width={size} height={size} viewBox="0 0 32 32" fill="none" aria-hidden="true" className={className}>
      <circle cx="16" cy="16" r={radius} stroke="currentColor" strokeOpacity="0.25" strokeWidth="3" />
      <circle
        cx="16"
        cy="16"
        r={radius}
        className="stroke-brand"
        strokeWidth="3"
        strokeLinecap="round"
        strokeDasharray={circumference}
        strokeDashoffset={circumference * (1 - share)}
        transform="rotate(-90 16 16)"
      />
      <rect x="12.5" y="12.5" width="7" height="7" rx="1" fill="currentColor" />
    </svg>
  );
}
