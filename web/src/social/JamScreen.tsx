import { ScreenPlaceholder } from "@/app/ScreenPlaceholder";

export function JamScreen() {
  return <ScreenPlaceholder name="JamScreen" />;
}

export function JamInviteScreen() {
  return <ScreenPlaceholder name="JamInviteScreen" />;
}
