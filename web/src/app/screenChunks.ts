// One loader per chunk. Screens that share a chunk share its loader, so that loading one
// of them makes the others ready too. Chunk files are imported directly (not through the
// features' indexes) so that each stays a separate file of the build.

export const discoverChunk = () => import("@/browse/DiscoverScreen");
export const searchChunk = () => import("@/features/browse/screens/SearchScreen");
export const entityChunk = () => import("@/browse/AlbumScreen");
export const libraryChunk = () => import("@/library/LibraryScreen");
export const likedChunk = () => import("@/library/LikedScreen");
export const playlistChunk = () => import("@/library/PlaylistScreen");
export const downloadsChunk = () => import("@/offline/DownloadsScreen");
export const queueChunk = () => import("@/player/QueueScreen");
export const profileChunk = () => import("@/social/ProfileScreen");
export const friendsChunk = () => import("@/social/FriendsScreen");
export const jamChunk = () => import("@/social/JamScreen");
export const blendChunk = () => import("@/social/BlendScreen");
export const statsChunk = () => import("@/insights/StatsScreen");
export const capsuleChunk = () => import("@/insights/CapsuleScreen");
export const archiveChunk = () => import("@/insights/ArchiveScreen");
export const dnaChunk = () => import("@/insights/DnaScreen");
export const importChunk = () => import("@/account/ImportScreen");
export const accountChunk = () => import("@/account/AccountScreen");
export const onboardingChunk = () => import("@/account/OnboardingScreen");
export const authLayoutChunk = () => import("@/auth/screens/AuthLayout");
export const loginChunk = () => import("@/auth/screens/LoginScreen");
export const registerChunk = () => import("@/auth/screens/RegisterScreen");
export const forgotPasswordChunk = () => import("@/auth/screens/ForgotPasswordScreen");
export const resetPasswordChunk = () => import("@/auth/screens/ResetPasswordScreen");
