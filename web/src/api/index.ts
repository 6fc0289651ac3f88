// The public surface of the page's road to the service. Features import from here only.
export { apiClient, apiTokenProvider, setApiTokenProvider } from "./apiClient";
export {
  apiFailure,
  buildApiUrl,
  createApiClient,
  defaultTimeoutMs,
  readJson,
  tooLargeMessage,
  type ApiClient,
  type ApiClientOptions,
  type ApiFailure,
  type ApiResult,
  type QueryRecord,
  type RefreshOutcome,
  type RequestOptions,
  type TokenProvider,
} from "./client";
export { toTrackView, toTrackViews, type TrackView } from "./trackView";
export { clampNullableText, clampText, displayTextMax } from "./displayBounds";
export {
  isLinuxUserAgent,
  isMacUserAgent,
  nativeApiBase,
  nativeSchemeFetch,
  serialiseFormDataBody,
  toNativeSchemeUrl,
  transportErrorHeader,
} from "./nativeFetch";
export { desktopApiFetch, fetchLegacyLyrics, LegacyLyrics, LegacyLyricsAnswer } from "./legacyRoutes";
export {
  assetProtocolBase,
  assetUrl,
  clientVersionString,
  defaultArtworkWidth,
  defaultRealtimeUrl,
  largeArtworkWidth,
  linuxApiBase,
  originUrl,
  serviceOrigin,
  serviceUrl,
} from "./service";
export {
  attachConnectivityMonitor,
  bindConnectivityMonitor,
  createConnectivityMonitor,
  getConnectivityMonitor,
  playerConnectivityMonitor,
  probeHealth,
  type ConnectivityMonitor,
  type ConnectivityMonitorOptions,
  type ConnectivityPlayerState,
  type ConnectivityPlayerStore,
  type ConnectivityPlayerUpdate,
  type NetworkHold,
} from "./connectivity";
export {
  artworkCacheKey,
  artworkHostsBySource,
  base64UrlEncode,
  catalogSources,
  imageProxyUrl,
  isProxiedArtworkHost,
  isSourceAllowedFor,
  localArtworkUrl,
  replaceLocalArtwork,
  resolveArtworkUrl,
  setLocalArtwork,
  type CatalogUse,
} from "./artwork";
export {
  bareTrackId,
  bestDownloadUrl,
  isSameTrack,
  jiosaavnProvider,
  ownArtistKeyPrefix,
  ownCatalogProvider,
  ownTrackKey,
  ownTrackKeyPrefix,
  stripCatalogPrefix,
} from "./catalogIds";
export { apiEndpoints, type ApiEndpoints } from "./endpoints";
export { MediaSlot, uploadMediaTimeoutMs } from "./endpoints/account";
export { completeSpotifyConnect, fetchPlaylistView, fetchStats, logPlay, requestSpotifyAuthorize } from "./endpoints/outside";
export {
  getArtistDetailAction,
  getBatchTrackRecommendationsAction,
  getPersonalizedRecommendationsAction,
  getPlayableTrackAction,
  getPlayableTracksAction,
  loadArtistTracksAction,
  recommendationActions,
} from "./recommendationActions";
export { ApiFailureError, createQueryClient, queryClient, unwrapResult } from "./queryClient";
export {
  cachedMeResponse,
  clearStartupCache,
  libraryCacheKey,
  meQueryKey,
  persistStartupCache,
  readStartupCache,
  restoreStartupCache,
  startupCacheKey,
  type StartupCacheRecord,
} from "./startupCache";
export { clearDedupedReads, dedupedRead, type DedupedReadOptions } from "./dedupedRead";
export { activeJamQuery } from "./queries";
export {
  accountRecordKeys,
  computerRecordKeys,
  hasKeptRecords,
  isAccountRecord,
  keptAccountsKey,
  localAccountKey,
  nextAccountKey,
  openAccountRecords,
  perAccountRecordKeys,
  requestAccountRecords,
  switchAccountRecords,
} from "./keptRecords";
export { sendChange, settleChanges, takeUnansweredChanges, unansweredChangesMessage, unansweredChangesKey } from "./pageChanges";
