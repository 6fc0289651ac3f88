import { lazyScreen, type FeatureRoute } from "@/design";

// The social screens; screens that share a chunk share its loader.
const profileChunk = () => import("./screens/ProfileScreen");
const friendsChunk = () => import("./screens/FriendsScreen");
const jamChunk = () => import("./screens/JamScreens");
const blendChunk = () => import("./screens/BlendScreens");

export const socialRoutes: readonly FeatureRoute[] = [
  { path: "/user/:handle", Screen: lazyScreen(profileChunk, "ProfileScreen"), access: "signedIn", skeleton: "profile" },
  { path: "/friends", Screen: lazyScreen(friendsChunk, "FriendsScreen"), access: "signedIn", skeleton: "friends" },
  { path: "/jam", Screen: lazyScreen(jamChunk, "JamScreen"), access: "signedIn", skeleton: "jam" },
  { path: "/jam/:joinCode", Screen: lazyScreen(jamChunk, "JamInviteScreen"), access: "signedIn", skeleton: "jam" },
  { path: "/blend", Screen: lazyScreen(blendChunk, "BlendScreen"), access: "signedIn", skeleton: "blend" },
  { path: "/blend/:inviteCode", Screen: lazyScreen(blendChunk, "BlendInviteScreen"), access: "signedIn", skeleton: "blend" },
];
