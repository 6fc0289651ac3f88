import type { ReactNode } from "react";
import { ToastViewport } from "@/features/notify";

/** The frame of the sign-in screens: a centred column, with the toasts shown while signed out. */
export function AuthLayout({ children }: { children: ReactNode }) {
  return (
    <div className="flex min-h-screen flex-col overflow-y-auto bg-black text-textBase">
      <main className="mx-auto flex w-full max-w-md flex-1 flex-col justify-center px-4 py-14">{children}</main>
      <ToastViewport />
    </div>
  );
}
