// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { offlineAssetUrl, playableBlobUrl } from "./playable";

describe("offlineAssetUrl", () => {
  it.each([
    ["/home/u/.local/share/app/offline", "a_b.audio", "asset://localhost/%2Fhome%2Fu%2F.local%2Fshare%2Fapp%2Foffline%2Fa_b.audio"],
    ["C:\\Users\\u\\offline", "x.art", "asset://localhost/C%3A%2FUsers%2Fu%2Foffline%2Fx.art"],
    ["/data/my songs #1", "s.audio", "asset://localhost/%2Fdata%2Fmy%20songs%20%231%2Fs.audio"],
  ])("%s + %s", (folder, name, expected) => {
    expect(offlineAssetUrl(folder, name)).toBe(expected);
  });
});

describe("playableBlobUrl", () => {
  const originalCreate = URL.createObjectURL;
  afterEach(() => {
    URL.createObjectURL = originalCreate;
  });

  it("hands the stored bytes to a blob: URL", async () => {
    const made: Blob[] = [];
    URL.createObjectURL = vi.fn((blob: Blob) => {
      made.push(blob);
      return "blob:app://localhost/1";
    });
    const fetchFile = vi.fn(async () => new Response(new Uint8Array([82, 73, 70, 70]), { status: 200 }));
    await expect(playableBlobUrl("asset://localhost/%2Fa.audio", fetchFile)).resolves.toBe("blob:app://localhost/1");
    expect(fetchFile).toHaveBeenCalledWith("asset://localhost/%2Fa.audio");
    expect(new Uint8Array(await made[0].arrayBuffer())).toEqual(new Uint8Array([82, 73, 70, 70]));
  });

  it("rejects when the host refuses the file", async () => {
    URL.createObjectURL = vi.fn(() => "blob:never");
    const fetchFile = vi.fn(async () => new Response("Forbidden", { status: 403 }));
    await expect(playableBlobUrl("asset://localhost/%2Fetc%2Fpasswd", fetchFile)).rejects.toThrow("(403)");
    expect(URL.createObjectURL).not.toHaveBeenCalled();
  });
});
