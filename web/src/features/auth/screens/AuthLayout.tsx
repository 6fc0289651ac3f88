import { domAnimation, LazyMotion, MotionConfig } from "framer-motion";
import type { ReactNode } from "react";
import { ToastViewport } from "@/features/notify";
import { DarkVeil } from "../components/DarkVeil";

/** The veil stays still on Linux, where WebKitGTK draws WebGL without a steady frame clock. */
export function veilIsStill(userAgent: string): boolean {
  return /Linux/.test(userAgent) && !/Android/.test(userAgent);
}

/**
 * The frame of the sign-in screens: the veil behind a centred column, with the toasts shown
 * while signed out. The column scrolls below the strip that holds the window buttons, so its
 * scroll bar never runs under them.
 */
export function AuthLayout({ children }: { children: ReactNode }) {
  return (
    <MotionConfig reducedMotion="user">
      <LazyMotion features={domAnimation}>
        <div className="relative flex h-screen flex-col bg-black text-white">
          <div aria-hidden="true" className="pointer-events-none fixed inset-0 opacity-40">
            <DarkVeil hueShift={141} noiseIntensity={0.05} scanlineIntensity={0.2} speed={0.4} still={veilIsStill(navigator.userAgent)} />
          </div>
          <div data-testid="auth-scroll" className="relative mt-9 flex min-h-0 flex-1 flex-col overflow-y-auto">
            <main className="flex flex-1 flex-col items-center justify-center px-4 pt-5 pb-14 sm:px-6 sm:pb-20 short:py-3">
              <div className="w-full max-w-[28rem]">{children}</div>
            </main>
          </div>
          <ToastViewport />
        </div>
      </LazyMotion>
    </MotionConfig>
  );
}
