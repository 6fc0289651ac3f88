// Opening a Blend's playlist: the service makes it on the first open, so the Blend list, which
// names each Blend's playlist, is marked.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { openBlendPlaylistAction } from "../blend/blendActions";
import { socialKeys } from "./keys";

export function useOpenBlendPlaylist() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: openBlendPlaylistAction,
    onSuccess: (result) => {
      if (result.ok) void queryClient.invalidateQueries({ queryKey: socialKeys.blends() });
    },
  });
}
