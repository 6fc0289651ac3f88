// The jam screens' chunk.
export { JamScreen } from "./JamScreen";
export { JamInviteScreen } from "./JamInviteScreen";
