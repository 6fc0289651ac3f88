import { useActiveJamSummary } from "../api/activeJamSummary";
import { QueryView } from "@/design";
import { useAuth } from "@/features/auth";
import { ActiveJamPanel } from "../components/ActiveJamPanel";
import { StartOrJoinJam } from "../components/StartOrJoinJam";

export function JamScreen() {
  const { user } = useAuth();
  const summary = useActiveJamSummary(user?.id ?? "");
  return (
    <QueryView isLoading={summary.isPending} error={summary.error} hasData={summary.data !== undefined} onRetry={() => void summary.refetch()}>
      <div className="flex flex-col gap-8 px-6 py-6">
        <header className="flex flex-col gap-2">
          <p className="text-caption font-semibold uppercase tracking-wider text-brand">Live Sessions</p>
          <h1 className="text-display font-black text-textBright">Jam</h1>
          <p className="max-w-xl text-textMuted">Listen together in perfect sync. Everyone in the room hears the same moment of the same track.</p>
        </header>
        {summary.data ? <ActiveJamPanel jam={summary.data} /> : <StartOrJoinJam />}
      </div>
    </QueryView>
  );
}
