// An album's page.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, unwrapResult } from "@/api";
import { browseKeys } from "./keys";

export const albumQuery = (id: string) =>
  queryOptions({
    queryKey: browseKeys.album(id),
    queryFn: async () => unwrapResult(await apiEndpoints.fetchAlbumDetail(id)),
    enabled: id !== "",
  });

export const useAlbumQuery = (id: string) => useQuery(albumQuery(id));
