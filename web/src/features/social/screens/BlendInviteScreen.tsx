import { useParams } from "react-router";
import { QueryView } from "@/design";
import { useBlendInvite } from "../api/blendInvite";
import { BlendInviteDialog } from "../components/BlendInviteDialog";

export function BlendInviteScreen() {
  const code = useParams().inviteCode ?? "";
  const invite = useBlendInvite(code);
  return (
    <QueryView isLoading={invite.isPending} error={invite.error} hasData={invite.data !== undefined} onRetry={() => void invite.refetch()}>
      {invite.data === null ? (
        <p className="px-6 py-16 text-center text-textMuted">That Blend invite is no longer valid.</p>
      ) : (
        invite.data && <BlendInviteDialog invite={invite.data} />
      )}
    </QueryView>
  );
}
