import type { LucideIcon } from "lucide-react";

export function EmptyState({ icon: Icon, title, description }: { icon: LucideIcon; title: string; description: string }) {
  return (
    <div className="mx-auto flex max-w-md flex-col items-center gap-3 rounded-3xl bg-white/4 px-6 py-10 text-center">
      <span className="grid size-14 place-items-center rounded-full bg-white/8">
        <Icon aria-hidden className="size-6 text-textMuted" />
      </span>
      <h2 className="text-lg font-bold">{title}</h2>
      <p className="text-sm text-textMuted">{description}</p>
    </div>
  );
}
