// The texts of the sound panel: frequencies, decibels and the readings of its sliders.

/** 1000 Hz and above in kHz with "k" (1k, 1.5k, 16k), lower frequencies as the rounded number. */
export function formatFrequency(hz: number): string {
  if (hz >= 1000) {
    const khz = hz / 1000;
    return `${Number.isInteger(khz) ? khz : Number(khz.toFixed(1))}k`;
  }
  return String(Math.round(hz));
}

/** A level with one decimal and a "+" when positive: "+2.0 dB", "0.0 dB", "-3.5 dB". */
export function formatDb(db: number): string {
  return `${db > 0 ? "+" : ""}${db.toFixed(1)} dB`;
}

/** A band's gain above its slider: "+3", "0", "-2.5". */
export function formatBandGain(gainDb: number): string {
  return gainDb > 0 ? `+${gainDb}` : String(gainDb);
}

export function formatBalance(balance: number): string {
  if (balance === 0) return "Centre";
  return balance < 0 ? `Left ${Math.round(-balance * 100)}%` : `Right ${Math.round(balance * 100)}%`;
}

export function formatStereoWidth(width: number): string {
  if (width === 0) return "Mono";
  if (width === 1) return "As recorded";
  return `${Math.round(width * 100)}%`;
}

export const formatPercent = (value: number) => `${Math.round(value * 100)}%`;

export const formatCrossfade = (seconds: number) => (seconds === 0 ? "Off" : `${seconds} s`);

/** Where a double click puts a slider: 0 for a range through zero, 1 for 0..2, else its minimum. */
export function sliderResetValue(min: number, max: number): number {
  if (min < 0) return 0;
  if (min === 0 && max === 2) return 1;
  return min;
}

/** One point per level, 0..100 across and ±15 dB over 5..95 down, as an SVG path. */
export function curvePath(levelsDb: readonly number[]): string {
  const last = Math.max(levelsDb.length - 1, 1);
  return levelsDb
    .map((db, i) => {
      const x = (i / last) * 100;
      const y = 50 - (Math.min(15, Math.max(-15, db)) / 15) * 45;
      return `${i === 0 ? "M" : "L"}${x.toFixed(2)} ${y.toFixed(2)}`;
    })
    .join(" ");
}
