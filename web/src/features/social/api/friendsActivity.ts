// What friends have played lately, the friends screen's list.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, unwrapResult } from "@/api";
import { socialKeys } from "./keys";

export const friendsActivityQuery = queryOptions({
  queryKey: socialKeys.friendsActivity(),
  queryFn: async () => unwrapResult(await apiEndpoints.fetchFriendsActivity(30)),
});

export const useFriendsActivityQuery = () => useQuery(friendsActivityQuery);
