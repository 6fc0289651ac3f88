export { notifyRoutes } from "./routes";
export { ToastViewport } from "./ToastViewport";
export { ensureNotificationPermission, notifyDesktop } from "./desktopNotifications";
export { errorToastDurationMs, toastDurationMs, uiStoreModule, useUIStore, type Toast, type ToastVariant } from "./uiStore";
export { unsubscribeWebPush, useWebPush, webPushSupport, type WebPushSupport } from "./webPush";
