import { ScreenPlaceholder } from "@/design";

export function JamScreen() {
  return <ScreenPlaceholder name="JamScreen" />;
}

export function JamInviteScreen() {
  return <ScreenPlaceholder name="JamInviteScreen" />;
}
