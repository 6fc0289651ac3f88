import type { ReactNode } from "react";

/** Lets the web view skip laying out and painting the content until it nears the viewport. */
export function OffscreenSection({ children }: { children: ReactNode }) {
  return (
    <div data-offscreen-section="" style={{ contentVisibility: "auto", containIntrinsicSize: "auto 320px" }}>
      {children}
    </div>
  );
}
