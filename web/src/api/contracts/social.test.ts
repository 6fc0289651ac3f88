// @vitest-environment node
import { describe } from "vitest";
import { ActiveJamResponse, BlendPlaylistDetail, JamRoom, JamTicket, joinCode, PresenceReport } from "./social.ts";
import { runSchemaCases, viewerAccess } from "@/testing/schemaCases";

const room = {
  sessionId: "s1",
  publicId: "p1",
  joinCode: "AB12CD",
  name: null,
  hostUserId: "u1",
  status: "active",
  viewerRole: "host",
  guestsCanControlPlayback: true,
  guestsCanAddToQueue: true,
  skipVoteRatio: 100,
  maxParticipants: 8,
  inviteUrl: "http://127.0.0.1/jam/p1",
  members: [],
};

const ticket = { ticket: "t", expiresAtMs: 1, url: "ws://127.0.0.1/ws", protocolVersion: 1 };

const playlist = {
  access: viewerAccess(),
  isSaved: false,
  detail: null,
};

const presence = { trackId: " trk-01 ", positionMs: 0, durationMs: 8000, isPlaying: true, deviceId: null, contextType: "album", contextId: null };

describe("shared sessions", () => {
  runSchemaCases([
    { name: "no session", schema: ActiveJamResponse, value: { jam: null, snapshot: null }, accepts: true },
    { name: "a ticket without a url", schema: JamTicket, value: { ...ticket, url: "" }, accepts: false },
    { name: "a ticket", schema: JamTicket, value: ticket, accepts: true },
    { name: "a skip vote ratio of 100", schema: JamRoom, value: room, accepts: true },
    { name: "a skip vote ratio of 0", schema: JamRoom, value: { ...room, skipVoteRatio: 0 }, accepts: false },
    { name: "a join code with blanks, lower-case", schema: joinCode, value: "  ab12cd ", accepts: true, result: "AB12CD" },
    { name: "a join code of five characters", schema: joinCode, value: "AB12C", accepts: false },
  ]);
});

describe("blends and presence", () => {
  runSchemaCases([
    { name: "an ordinary playlist", schema: BlendPlaylistDetail, value: playlist, accepts: true },
    { name: "a playlist whose blend is null", schema: BlendPlaylistDetail, value: { ...playlist, blend: null }, accepts: true },
    { name: "a blend without participants", schema: BlendPlaylistDetail, value: { ...playlist, blend: { blendId: "b" } }, accepts: false },
    {
      name: "a presence report trims its track id",
      schema: PresenceReport,
      value: presence,
      accepts: true,
      result: { ...presence, trackId: "trk-01" },
    },
    { name: "a presence report from a device without a UUID", schema: PresenceReport, value: { ...presence, deviceId: "pc" }, accepts: false },
  ]);
});
