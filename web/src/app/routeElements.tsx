import type { ComponentType, ReactNode } from "react";
import { Navigate, Route } from "react-router";
import { HomeScreen } from "@/features/browse/screens/HomeScreen";
import { lazyScreen } from "./lazyScreen";
import { homePath, loginPath, publicAuthPaths, signedInRoutePaths, type PublicAuthPath, type SignedInRoutePath } from "./routes";
import * as chunk from "./screenChunks";

const screen = {
  discover: lazyScreen(chunk.discoverChunk, "DiscoverScreen"),
  search: lazyScreen(chunk.searchChunk, "SearchScreen"),
  library: lazyScreen(chunk.libraryChunk, "LibraryScreen"),
  folder: lazyScreen(chunk.libraryChunk, "FolderScreen"),
  liked: lazyScreen(chunk.likedChunk, "LikedScreen"),
  recents: lazyScreen(chunk.likedChunk, "RecentsScreen"),
  queue: lazyScreen(chunk.queueChunk, "QueueScreen"),
  playlist: lazyScreen(chunk.playlistChunk, "PlaylistScreen"),
  album: lazyScreen(chunk.entityChunk, "AlbumScreen"),
  artist: lazyScreen(chunk.entityChunk, "ArtistScreen"),
  track: lazyScreen(chunk.entityChunk, "TrackScreen"),
  genre: lazyScreen(chunk.entityChunk, "GenreScreen"),
  profile: lazyScreen(chunk.profileChunk, "ProfileScreen"),
  stats: lazyScreen(chunk.statsChunk, "StatsScreen"),
  capsule: lazyScreen(chunk.capsuleChunk, "CapsuleScreen"),
  capsuleTimeListened: lazyScreen(chunk.capsuleChunk, "CapsuleTimeListenedScreen"),
  capsuleArtists: lazyScreen(chunk.capsuleChunk, "CapsuleArtistsScreen"),
  capsuleTracks: lazyScreen(chunk.capsuleChunk, "CapsuleTracksScreen"),
  archive: lazyScreen(chunk.archiveChunk, "ArchiveScreen"),
  dna: lazyScreen(chunk.dnaChunk, "DnaScreen"),
  timeMachine: lazyScreen(chunk.dnaChunk, "TimeMachineScreen"),
  playlistDna: lazyScreen(chunk.dnaChunk, "PlaylistDnaScreen"),
  radio: lazyScreen(chunk.dnaChunk, "RadioScreen"),
  friends: lazyScreen(chunk.friendsChunk, "FriendsScreen"),
  jam: lazyScreen(chunk.jamChunk, "JamScreen"),
  jamInvite: lazyScreen(chunk.jamChunk, "JamInviteScreen"),
  blend: lazyScreen(chunk.blendChunk, "BlendScreen"),
  blendInvite: lazyScreen(chunk.blendChunk, "BlendInviteScreen"),
  import: lazyScreen(chunk.importChunk, "ImportScreen"),
  account: lazyScreen(chunk.accountChunk, "AccountScreen"),
  downloads: lazyScreen(chunk.downloadsChunk, "DownloadsScreen"),
  onboarding: lazyScreen(chunk.onboardingChunk, "OnboardingScreen"),
  authLayout: lazyScreen<{ children: ReactNode }>(chunk.authLayoutChunk, "AuthLayout"),
  login: lazyScreen(chunk.loginChunk, "LoginScreen"),
  register: lazyScreen(chunk.registerChunk, "RegisterScreen"),
  forgotPassword: lazyScreen(chunk.forgotPasswordChunk, "ForgotPasswordScreen"),
  resetPassword: lazyScreen(chunk.resetPasswordChunk, "ResetPasswordScreen"),
};

export const OnboardingScreen = screen.onboarding;

// Every path of the route table has its screen; the type makes a missing one an error.
const signedInScreens: Record<SignedInRoutePath, ComponentType> = {
  "/home": HomeScreen,
  "/discover": screen.discover,
  "/search": screen.search,
  "/library": screen.library,
  "/folder/:id": screen.folder,
  "/liked": screen.liked,
  "/recents": screen.recents,
  "/queue": screen.queue,
  "/playlist/:id": screen.playlist,
  "/album/:id": screen.album,
  "/artist/:id": screen.artist,
  "/track/:id": screen.track,
  "/genre/:slug": screen.genre,
  "/user/:handle": screen.profile,
  "/stats": screen.stats,
  "/capsule": screen.capsule,
  "/capsule/:periodKey/time-listened": screen.capsuleTimeListened,
  "/capsule/:periodKey/artists": screen.capsuleArtists,
  "/capsule/:periodKey/tracks": screen.capsuleTracks,
  "/archive": screen.archive,
  "/dna": screen.dna,
  "/time-machine": screen.timeMachine,
  "/playlist/:id/dna": screen.playlistDna,
  "/radio": screen.radio,
  "/friends": screen.friends,
  "/jam": screen.jam,
  "/jam/:joinCode": screen.jamInvite,
  "/blend": screen.blend,
  "/blend/:inviteCode": screen.blendInvite,
  "/import": screen.import,
  "/account": screen.account,
  "/downloads": screen.downloads,
};

export const signedInRouteElements = (
  <>
    {signedInRoutePaths.map((path) => {
      const Screen = signedInScreens[path];
      return <Route key={path} path={path} element={<Screen />} />;
    })}
    <Route path="*" element={<Navigate to={homePath} replace />} />
  </>
);

const signedOutScreens: Record<PublicAuthPath, ComponentType> = {
  "/login": screen.login,
  "/register": screen.register,
  "/forgot-password": screen.forgotPassword,
  "/reset-password": screen.resetPassword,
};

export const signedOutRouteElements = (
  <>
    {publicAuthPaths.map((path) => {
      const Screen = signedOutScreens[path];
      return <Route key={path} path={path} element={<Screen />} />;
    })}
    <Route path="*" element={<Navigate to={loginPath} replace />} />
  </>
);

export const AuthLayout = screen.authLayout;
