// The Blend screens' chunk.
export { BlendScreen } from "./BlendScreen";
export { BlendInviteScreen } from "./BlendInviteScreen";
