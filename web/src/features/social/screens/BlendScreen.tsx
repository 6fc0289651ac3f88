import { Users } from "lucide-react";
import { useBlendsQuery } from "../api/blends";
import { EmptyState, QueryView, Section } from "@/design";
import { BlendCard } from "../components/BlendCard";
import { CreateBlendCard } from "../components/CreateBlendCard";

export function BlendScreen() {
  const blends = useBlendsQuery();
  return (
    <QueryView isLoading={blends.isPending} error={blends.error} hasData={blends.data !== undefined} onRetry={() => void blends.refetch()}>
      <div className="flex flex-col gap-8 px-6 py-6">
        <header className="flex flex-col gap-2 rounded-3xl bg-gradient-to-br from-brand/40 to-transparent p-8">
          <p className="text-caption font-semibold uppercase tracking-wider text-textBase">Shared Playlists</p>
          <h1 className="text-display font-black text-textBright">Blend</h1>
          <p className="max-w-xl text-textMuted">A shared playlist that updates as everyone's taste moves, built from where your listening overlaps.</p>
        </header>
        <CreateBlendCard />
        <Section title="Your Blends">
          {blends.data && blends.data.blends.length > 0 ? (
            <ul className="grid grid-cols-[repeat(auto-fill,minmax(13rem,1fr))] gap-4" aria-label="Your Blends">
              {blends.data.blends.map((blend) => (
                <BlendCard key={blend.publicId} blend={blend} />
              ))}
            </ul>
          ) : (
            <EmptyState
              icon={Users}
              title="No Blends yet"
              description="Create one and invite a friend. Once you both have listening history, the shared playlist appears here."
            />
          )}
        </Section>
      </div>
    </QueryView>
  );
}
