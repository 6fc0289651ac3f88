import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearDedupedReads } from "@/api";
import { jsonResponse } from "@/testing/fetch";
import { failure, fakeApi, type FakeApi } from "@/testing/fakeApi";
import { renderLibrary, resetToasts } from "@/testing/library";
import { ImageCropDialog } from "./ImageCropDialog";
import { EditPlaylistDialog } from "./LibraryDialogs";

const png = () => new File([new Uint8Array(64)], "pic.png", { type: "image/png" });

/** jsdom decodes no images: the test tells the framing what the browser would have read. */
function loadImage(width: number, height: number) {
  const image = document.querySelector<HTMLImageElement>('[role="dialog"] img')!;
  Object.defineProperty(image, "naturalWidth", { value: width, configurable: true });
  Object.defineProperty(image, "naturalHeight", { value: height, configurable: true });
  fireEvent.load(image);
}

let api: FakeApi;

beforeEach(() => {
  clearDedupedReads();
  resetToasts();
  vi.stubGlobal("URL", Object.assign(URL, { createObjectURL: () => "blob:pic", revokeObjectURL: () => {} }));
  api = fakeApi({});
});

afterEach(() => {
  expect(api.unhandled).toEqual([]);
  vi.unstubAllGlobals();
});

describe("ImageCropDialog", () => {
  function renderCrop(props: Partial<Parameters<typeof ImageCropDialog>[0]> = {}) {
    const onConfirm = vi.fn();
    const onCancel = vi.fn();
    render(<ImageCropDialog file={png()} slot="cover" busy={false} error={null} onCancel={onCancel} onConfirm={onConfirm} {...props} />);
    return { onConfirm, onCancel, dialog: screen.getByRole("dialog", { name: "Crop playlist cover" }) };
  }

  it("hands on the whole image at first and disables Save once fewer than 96 source pixels remain", () => {
    const { dialog, onConfirm } = renderCrop();
    const save = within(dialog).getByRole("button", { name: "Save" });
    expect(save).toBeDisabled();
    loadImage(200, 200);
    fireEvent.click(save);
    expect(onConfirm).toHaveBeenCalledWith({ x: 0, y: 0, width: 1, height: 1 });

    const frame = within(dialog).getByRole("group", { name: "Image framing. Use the arrow keys to move it and plus or minus to zoom." });
    for (let press = 0; press < 9; press += 1) fireEvent.keyDown(frame, { key: "+" });
    expect(within(dialog).getByRole("alert")).toHaveTextContent("Too little of the image is left. Zoom out or choose a larger image.");
    expect(save).toBeDisabled();
    fireEvent.click(within(dialog).getByRole("button", { name: "Zoom out" }));
    fireEvent.click(within(dialog).getByRole("button", { name: "Zoom out" }));
    expect(save).toBeEnabled();
  });

  it("moves the visible part with the arrow keys and keeps it inside the image", () => {
    const { dialog, onConfirm } = renderCrop();
    loadImage(400, 400);
    fireEvent.change(within(dialog).getByRole("slider", { name: "Zoom" }), { target: { value: "2" } });
    const frame = within(dialog).getByRole("group");
    for (let press = 0; press < 50; press += 1) fireEvent.keyDown(frame, { key: "ArrowRight", shiftKey: true });
    fireEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(onConfirm).toHaveBeenCalledWith({ x: 0.5, y: 0.25, width: 0.5, height: 0.5 });
  });

  it("names an image the browser cannot show", () => {
    const { dialog } = renderCrop();
    fireEvent.error(dialog.querySelector("img")!);
    expect(within(dialog).getByRole("alert")).toHaveTextContent("This file can't be shown.");
    expect(within(dialog).getByRole("button", { name: "Save" })).toBeDisabled();
  });

  it("cancels on Escape unless busy", () => {
    const { onCancel } = renderCrop({ busy: true });
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onCancel).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Cancel" })).toBeDisabled();
    expect(screen.getByRole("button", { name: /Saving/ })).toBeDisabled();
  });
});

describe("a cover upload from the edit dialog", () => {
  function openEdit() {
    renderLibrary(<EditPlaylistDialog isOpen onClose={() => {}} playlistId="p1" initialName="Mix" initialDescription={null} artworkUrl={null} />);
    const edit = screen.getByRole("dialog", { name: "Edit details" });
    fireEvent.change(within(edit).getByTestId("cover-file-input"), { target: { files: [png()] } });
    const crop = screen.getByRole("dialog", { name: "Crop playlist cover" });
    loadImage(640, 640);
    return { edit, crop };
  }

  it("keeps a refused upload's message in the framing dialog, and Escape closes only that dialog", async () => {
    api = fakeApi({ "POST /api/v1/media/cover": () => failure("invalid_input", 400, "That image is too wide.") });
    const { edit, crop } = openEdit();
    fireEvent.click(within(crop).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(within(crop).getByRole("alert")).toHaveTextContent("That image is too wide."));
    const sent = api.calls("POST /api/v1/media/cover")[0]!;
    // The page's fetch sends the form already encoded; read it back as the service would.
    const form = await new Response(sent.body, { headers: { "content-type": sent.headers["content-type"] ?? "" } }).formData();
    expect(form.get("playlistId")).toBe("p1");
    expect(JSON.parse(String(form.get("crop")))).toEqual({ x: 0, y: 0, width: 1, height: 1 });
    expect(within(edit).queryByRole("alert")).toBeNull();

    fireEvent.keyDown(window, { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Crop playlist cover" })).toBeNull());
    expect(screen.getByRole("dialog", { name: "Edit details" })).toBeInTheDocument();
  });

  it("shows the new cover at once and reloads the library", async () => {
    api = fakeApi({
      "POST /api/v1/media/cover": () => jsonResponse({ url: "https://cdn.example/cover.jpg" }),
      "GET /api/v1/library": () => jsonResponse({ playlists: [], folders: [], albums: [], artists: [], likedTracksCount: 0, sidebarOrder: null }),
    });
    const { edit, crop } = openEdit();
    fireEvent.click(within(crop).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(within(edit).getByRole("button", { name: "Change cover" })).toBeInTheDocument());
    expect(within(edit).getByRole("button", { name: "Remove photo" })).toBeInTheDocument();
    await waitFor(() => expect(api.calls("GET /api/v1/library")).toHaveLength(1));
  });
});
