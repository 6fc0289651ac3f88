import { ScreenPlaceholder } from "@/design";

export function BlendScreen() {
  return <ScreenPlaceholder name="BlendScreen" />;
}

export function BlendInviteScreen() {
  return <ScreenPlaceholder name="BlendInviteScreen" />;
}
