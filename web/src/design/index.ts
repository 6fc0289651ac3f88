// Shared components and the design system. Features import them from here.
export { AppLink, linkTarget, type AppLinkProps, type LinkTarget } from "./AppLink";
export { lazyScreen, loadedScreenModules, preloadScreenModule, type ScreenLoader, type ScreenModule } from "./lazyScreen";
export { ErrorPanel, genericErrorMessage, isNotFound, QueryView, RefreshFailedNotice } from "./QueryView";
export {
  routeTableOf,
  RouteTableProvider,
  useRouteTable,
  type FeatureRoute,
  type RouteAccess,
  type RouteTable,
  type SkeletonKind,
} from "./routeTable";
export { RouteSkeleton } from "./RouteSkeleton";
export { ScreenPlaceholder } from "./ScreenPlaceholder";
// The design system: what every screen draws with.
export { cn } from "./cn";
export { countLocale, formatCount } from "./formatCount";
export * from "./icons";
export { Tooltip, type TooltipSide } from "./Tooltip";
export { BrandLockup, FooterLockup, Img, PreloadedImage, type ImgProps } from "./Img";
export { CollectionArtwork } from "./CollectionArtwork";
export { MediaCard, type MediaCardProps } from "./MediaCard";
export { ContextMenu, placeMenu, useContextMenu, type ContextMenuItem, type ContextMenuState } from "./contextMenu";
export { Modal } from "./Modal";
export { Switch, type SwitchProps } from "./Switch";
export { useSidePanelStore, type SidePanelState } from "./sidePanels";
export { ArtworkCanvas } from "./ArtworkCanvas";
export { LiquidBackdropView, type BackdropKind, type LiquidBackdropViewProps } from "./LiquidBackdrop";
export {
  CardGridSkeleton,
  HeroHeaderSkeleton,
  MediaPageSkeleton,
  PageHeaderSkeleton,
  SectionSkeleton,
  ShelfSkeleton,
  Skeleton,
  StatCardsSkeleton,
  TrackListSkeleton,
  TrackRowSkeleton,
} from "./skeleton";
export { PageSkeleton, pageSkeletonKinds, type PageSkeletonKind } from "./PageSkeletons";
export { EmptyState, NowPlayingBars, Section } from "./blocks";
export { countNoun } from "./plural";
export { nameInSentence, shownName, untitledName } from "./names";
export {
  focusMainContent,
  mainContentId,
  useAppNavigate,
  usePathname,
  useQueryParams,
  useScrollToTopOnNavigation,
  type AppNavigate,
  type NavigateOptions,
} from "./navigation";
export { useArtworkColor } from "./artwork/useArtworkColor";
export { ArtworkFallbackListener, installArtworkFallback } from "./artwork/ArtworkFallbackListener";
// Loaded with their screens, not the main bundle: FormMessage and inputClassName
// ("./FormMessage"), SpotlightCard ("./SpotlightCard"), entityTint ("./artwork/entityTint")
// and copyToClipboard ("./artwork/clipboard").
export { DownloadedIcon, DownloadIcon, DownloadProgressRing } from "./DownloadIcons";
export { useDebouncedValue } from "./useDebouncedValue";
