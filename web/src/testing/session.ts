// The page's session as the tests wire it: the API client takes its tokens from the
// authentication feature, as the application does at start.
import { setApiTokenProvider } from "@/api";
import { authTokenProvider } from "@/features/auth";

export { clearAccessTokenCache } from "@/features/auth";

export function installPageSession(): void {
  setApiTokenProvider(authTokenProvider);
}
