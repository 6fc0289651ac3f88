import { fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { disconnectPlayer, standInPlayer } from "@/testing/standInPlayer";
import { useUIStore } from "@/features/notify";
import * as libraryActions from "../actions";
import { initialLibraryState, useLibraryStore } from "../libraryStore";
import { albumSaveFailedMessage, EntityCard, toggleAlbumSave } from "./EntityCard";


beforeEach(() => {
  useLibraryStore.setState(initialLibraryState);
});
afterEach(() => {
  disconnectPlayer();
});

describe("album save from a card", () => {
  const album = { entityId: "tarvello:album:alb-1", title: "Morning Tones", artworkUrl: null };

  it.each([
    { name: "saves", saved: false, albumsAfter: ["tarvello:album:alb-1", "other"], toast: "Added to Your Library" },
    { name: "removes", saved: true, albumsAfter: ["other"], toast: "Removed from Your Library" },
  ])("$name at once and confirms once the service agreed", async ({ saved, albumsAfter, toast }) => {
    const start = [{ id: "other", title: "O", artworkUrl: null, savedAt: "x" }];
    if (saved) start.unshift({ id: "alb-1", title: "Morning Tones", artworkUrl: null, savedAt: "x" });
    useLibraryStore.setState({ albums: start });
    let finish: (value: { ok: true }) => void = () => {};
    const action = vi.spyOn(libraryActions, "toggleAlbumSaveAction").mockImplementation(() => new Promise((resolve) => (finish = resolve)));
    const done = toggleAlbumSave(album);
    expect(useLibraryStore.getState().albums.map((a) => a.id)).toEqual(albumsAfter);
    expect(action).toHaveBeenCalledWith({ albumId: album.entityId, albumTitle: album.title, artworkUrl: null, isSaved: saved });
    expect(useUIStore.getState().toast).toBeNull();
    finish({ ok: true });
    await done;
    expect(useUIStore.getState().toast).toMatchObject({ message: toast, variant: "success" });
    useUIStore.getState().dismissToast();
  });

  it.each([
    { name: "a refusal", outcome: () => Promise.resolve({ ok: false as const, reason: "internal_error" }) },
    { name: "a thrown failure", outcome: () => Promise.reject(new Error("offline")) },
  ])("puts the library back and says so after $name, keeping changes made meanwhile", async ({ outcome }) => {
    useLibraryStore.setState({ albums: [{ id: "other", title: "O", artworkUrl: null, savedAt: "x" }] });
    let settle: () => void = () => {};
    vi.spyOn(libraryActions, "toggleAlbumSaveAction").mockImplementation(() => new Promise<void>((resolve) => (settle = resolve)).then(outcome));
    const done = toggleAlbumSave(album);
    const meanwhile = { id: "new", title: "N", artworkUrl: null, savedAt: "y" };
    useLibraryStore.setState((s) => ({ albums: [meanwhile, ...s.albums] }));
    settle();
    await done;
    expect(useLibraryStore.getState().albums.map((a) => a.id)).toEqual(["new", "other"]);
    expect(useUIStore.getState().toast).toMatchObject({ message: albumSaveFailedMessage, variant: "error" });
    useUIStore.getState().dismissToast();
  });

  it("offers the card's menu items in order, with the save state", { timeout: 30_000 }, async () => {
    standInPlayer({ context: { type: "album", id: "AC/DC:1", label: null } });
    useLibraryStore.setState({ albums: [{ id: "1", title: "x", artworkUrl: null, savedAt: "x" }] });
    render(
      <MemoryRouter>
        <EntityCard kind="album" entityId="AC/DC:1" href="/album/1" title="Live" subtitle="Album" />
      </MemoryRouter>,
    );
    fireEvent.contextMenu(screen.getByRole("link", { name: "Live" }), { clientX: 20, clientY: 20 });
    expect(screen.getAllByRole("menuitem").map((item) => item.textContent)).toEqual(["Pause", "Remove from Your Library", "Copy link to album"]);
  });
});
