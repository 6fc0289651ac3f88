import assert from "node:assert/strict";
import { afterEach, describe, it } from "node:test";
import * as C from "../../../web/src/api/contracts/index.ts";
import { largestTestPlaylist } from "../src/routes/control.ts";
import { useService } from "./helpers.ts";

const service = useService();

const makePlaylist = (body: unknown) =>
  fetch(`${service().url}/__test/playlist`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body) });

async function listenerToken(): Promise<string> {
  const res = await fetch(`${service().url}/api/v1/auth/login`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "listener@tarvello.test", password: "Listener-Pass-2024" }),
  });
  return C.LoginResponse.parse(await res.json()).accessToken;
}

describe("made-up playlists for the list benchmarks", () => {
  afterEach(() => fetch(`${service().url}/__test/reset`, { method: "POST" }));

  it("gives the listener a playlist of that many entries, each its own row, that the contract accepts", async () => {
    const made = await makePlaylist({ tracks: 1234 });
    assert.equal(made.status, 201);
    const { id } = (await made.json()) as { id: string };
    const res = await fetch(`${service().url}/api/v1/playlists/${id}`, { headers: { authorization: `Bearer ${await listenerToken()}` } });
    const { detail } = C.PlaylistDetailResponse.parse(await res.json());
    assert.ok(detail);
    assert.equal(detail.trackCount, 1234);
    assert.equal(detail.entries.length, 1234);
    assert.equal(new Set(detail.entries.map((e) => e.playlistTrackId)).size, 1234);
    assert.deepEqual(detail.entries.slice(0, 3).map((e) => e.position), [0, 1, 2]);
    assert.equal(detail.access.role, "owner");
  });

  for (const body of [{}, { tracks: 0 }, { tracks: 2.5 }, { tracks: "100" }, { tracks: largestTestPlaylist + 1 }, { tracks: 5, name: " " }]) {
    it(`refuses ${JSON.stringify(body)}`, async () => {
      const res = await makePlaylist(body);
      assert.equal(res.status, 400);
    });
  }
});
