import { AnimatePresence, motion } from "framer-motion";
import { CircleAlert, CircleCheck } from "lucide-react";
import { cn } from "./cn";

const ease = [0.32, 0.72, 0, 1] as const;

/** A form's message line: an alert for errors, a status otherwise; nothing for no message. */
export function FormMessage({
  message,
  tone = "error",
  className,
}: {
  message: string | null | undefined;
  tone?: "error" | (string & {});
  className?: string;
}) {
  const isError = tone === "error";
  const Icon = isError ? CircleAlert : CircleCheck;
  return (
    <AnimatePresence mode="wait">
      {message ? (
        <motion.div
          key={message}
          role={isError ? "alert" : "status"}
          initial={{ opacity: 0, y: -4, filter: "blur(4px)" }}
          animate={{ opacity: 1, y: 0, filter: "blur(0px)" }}
          exit={{ opacity: 0, y: -2 }}
          transition={{ duration: 0.28, ease }}
          className={cn(
            "flex items-start gap-2.5 rounded-[14px] px-3.5 py-3 text-[13px] leading-snug font-medium ring-1 backdrop-blur-md ring-inset",
            isError ? "bg-negative/8 text-[#ff9aa5] ring-negative/25 in-data-[theme=light]:text-[#b3263a]" : "bg-brand/8 text-brandBright ring-brand/25 in-data-[theme=light]:text-brand",
            className,
          )}
        >
          <Icon size={16} strokeWidth={2} aria-hidden="true" className="mt-px shrink-0" />
          <span>{message}</span>
        </motion.div>
      ) : null}
    </AnimatePresence>
  );
}

/** The class names of a form text input; invalid inputs ring in the error colour. */
export function inputClassName(invalid = false): string {
  return cn(
    "h-11 w-full rounded-[14px] bg-white/6 px-4 text-[14px] font-medium text-white outline-none ring-1 ring-inset",
    "placeholder:text-white/35 hover:bg-white/8 focus:bg-white/9 focus:ring-2 disabled:opacity-60",
    "transition-[background-color,box-shadow] duration-300 ease-[cubic-bezier(0.32,0.72,0,1)]",
    invalid ? "ring-negative/60 focus:ring-negative/70" : "ring-white/8 hover:ring-white/14 focus:ring-white/40",
  );
}
