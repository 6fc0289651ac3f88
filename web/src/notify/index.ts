export { ToastViewport } from "./ToastViewport";
