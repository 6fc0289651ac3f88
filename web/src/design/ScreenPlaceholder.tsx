import { useParams } from "react-router";

/** Stands in for a screen that is not built yet: its name and the route's parameters. */
export function ScreenPlaceholder({ name }: { name: string }) {
  const params = Object.entries(useParams()).filter(([key]) => key !== "*");
  return (
    <section aria-label={name} className="flex flex-col gap-2 px-6 py-8">
      <h1 className="text-2xl font-bold">{name}</h1>
      {params.map(([key, value]) => (
        <p key={key} className="text-sm text-textMuted">
          {key}: {value}
        </p>
      ))}
    </section>
  );
}
