import { useParams } from "react-router";
import { QueryView } from "@/design";
import { useJamInvite } from "../api/jamInvite";
import { JamInviteDialog } from "../components/JamInviteDialog";

export function JamInviteScreen() {
  const code = useParams().joinCode ?? "";
  const invite = useJamInvite(code);
  return (
    <QueryView isLoading={invite.isPending} error={invite.error} hasData={invite.data !== undefined} onRetry={() => void invite.refetch()}>
      {invite.data === null ? (
        <p className="px-6 py-16 text-center text-textMuted">That Jam invite is no longer valid.</p>
      ) : (
        invite.data && <JamInviteDialog invite={invite.data} />
      )}
    </QueryView>
  );
}
