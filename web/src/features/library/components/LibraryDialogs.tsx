import { Loader2 } from "lucide-react";
import { useState, type FormEvent, type ReactNode } from "react";
import { cn, CollectionArtwork, Modal, shownName, useAppNavigate, usePathname } from "@/design";
import { inputClassName } from "@/design/FormMessage";
import { useUIStore } from "@/features/notify";
import { playlistPath, segmentPath } from "@/features/songs";
import { useCreateFolder, useDeleteFolder, useDeletePlaylist, useEditPlaylistDetails, useRenameFolder } from "../api/dialogWrites";
import { useRefreshPlaylist } from "../api/playlist";
import { reloadLibrary } from "../libraryStore";
import { duplicatePlaylistNameMessage } from "../createPlaylist";
import { playlistGoneMessage } from "../addToPlaylist";
import { publishPlaylistGone } from "../playlistChanges";
import { PlaylistNameField, playlistNameFits } from "./PlaylistNameField";
import { useImageSlotUpload } from "./useImageSlotUpload";

// The library's dialogs: create, rename and delete a folder, edit and delete a playlist.

/**
 * The course every dialog's action takes: one run at a time; on success (the write's mutation
 * has read the library again by then) the toast shown and the dialog closed; on failure an
 * error toast, and the dialog stays open with its input.
 */
export function useDialogAction(onClose: () => void) {
  const [busy, setBusy] = useState(false);
  const run = async <R extends { ok: boolean }>(action: () => Promise<R>, success: string, failure: (result: R) => string, after?: () => void) => {
    if (busy) return;
    setBusy(true);
    const result = await action().catch(() => ({ ok: false }) as R);
    const ui = useUIStore.getState();
    if (!result.ok) {
      setBusy(false);
      ui.showError(failure(result));
      return;
    }
    setBusy(false);
    ui.showToast(success);
    after?.();
    onClose();
  };
  return { busy, run };
}

interface DialogProps {
  isOpen: boolean;
  onClose: () => void;
}

const secondaryButton = "focus-ring rounded-full px-5 py-2 font-semibold text-textMuted transition-colors hover:text-textBase disabled:opacity-50";
const primaryButton = "focus-ring inline-flex items-center gap-2 rounded-full bg-brand px-6 py-2 font-bold text-black transition-transform hover:scale-[1.03] disabled:opacity-50 disabled:hover:scale-100";
const dangerButton = "focus-ring inline-flex items-center gap-2 rounded-full bg-[#e22134] px-6 py-2 font-bold text-[#fff] transition-transform hover:scale-[1.03] disabled:opacity-60 disabled:hover:scale-100";

function Busy({ busy, children }: { busy: boolean; children: ReactNode }) {
  return (
    <>
      {busy && <Loader2 aria-hidden size={16} className="animate-spin motion-reduce:animate-none" />}
      {children}
    </>
  );
}

function NameDialog({
  isOpen,
  onClose,
  title,
  placeholder,
  initialName,
  confirmLabel,
  submit,
  clearOnSuccess,
}: DialogProps & {
  title: string;
  placeholder: string;
  initialName: string;
  confirmLabel: string;
  submit: (name: string) => Promise<void>;
  clearOnSuccess?: boolean;
}) {
  const [name, setName] = useState(initialName);
  const [busy, setBusy] = useState(false);
  const close = () => {
    if (!clearOnSuccess) setName(initialName);
    onClose();
  };
  const onSubmit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || name.trim() === "") return;
    setBusy(true);
    await submit(name.trim());
    setBusy(false);
  };
  return (
    <Modal isOpen={isOpen} onClose={close} title={title}>
      <form onSubmit={(event) => void onSubmit(event)}>
        <input
          aria-label="Folder name"
          className={inputClassName()}
          placeholder={placeholder}
          value={name}
          onChange={(event) => setName(event.target.value)}
          data-autofocus
        />
        <div className="mt-6 flex justify-end gap-3">
          <button type="button" onClick={close} className={secondaryButton}>
            Cancel
          </button>
          <button type="submit" disabled={busy || name.trim() === ""} className={primaryButton}>
            <Busy busy={busy}>{confirmLabel}</Busy>
          </button>
        </div>
      </form>
    </Modal>
  );
}

export function CreateFolderDialog({ isOpen, onClose }: DialogProps) {
  const [round, setRound] = useState(0);
  const { run } = useDialogAction(onClose);
  const createFolder = useCreateFolder();
  return (
    <NameDialog
      key={round}
      isOpen={isOpen}
      onClose={onClose}
      title="Create folder"
      placeholder="New folder"
      initialName=""
      confirmLabel="Create"
      clearOnSuccess
      submit={(name) => run(() => createFolder.mutateAsync({ name }), "Folder created", () => "Failed to create folder", () => setRound((n) => n + 1))}
    />
  );
}

export function RenameFolderDialog({ isOpen, onClose, folderId, initialName }: DialogProps & { folderId: string; initialName: string }) {
  const { run } = useDialogAction(onClose);
  const renameFolder = useRenameFolder();
  return (
    <NameDialog
      key={`${folderId}:${initialName}`}
      isOpen={isOpen}
      onClose={onClose}
      title="Rename folder"
      placeholder="Folder name"
      initialName={initialName}
      confirmLabel="Save"
      submit={(name) => run(() => renameFolder.mutateAsync({ folderId, name }), "Folder renamed", () => "Failed to rename folder")}
    />
  );
}

function DeleteDialog({
  isOpen,
  onClose,
  title,
  name,
  tail,
  onConfirm,
  busy,
}: DialogProps & { title: string; name: string; tail: string; onConfirm: () => void; busy: boolean }) {
  return (
    <Modal isOpen={isOpen} onClose={onClose} label={title} surface="paper">
      <h2 className="text-xl font-bold text-textBright">{title}</h2>
      <p className="mt-3 text-sm text-textDim">
        This will delete{" "}
        <strong dir="auto" className="font-bold text-textBright">
          {shownName(name)}
        </strong>{" "}
        from Your Library.{tail}
      </p>
      <div className="mt-6 flex justify-end gap-3">
        <button type="button" onClick={onClose} className={secondaryButton}>
          Cancel
        </button>
        <button type="button" onClick={onConfirm} disabled={busy} className={dangerButton} data-autofocus>
          <Busy busy={busy}>Delete</Busy>
        </button>
      </div>
    </Modal>
  );
}

export function DeleteFolderDialog({ isOpen, onClose, folderId, folderName }: DialogProps & { folderId: string; folderName: string }) {
  const { busy, run } = useDialogAction(onClose);
  const deleteFolder = useDeleteFolder();
  const pathname = usePathname();
  const navigate = useAppNavigate();
  return (
    <DeleteDialog
      isOpen={isOpen}
      onClose={onClose}
      title="Delete folder?"
      name={folderName}
      tail=" The playlists inside will not be deleted."
      busy={busy}
      onConfirm={() =>
        void run(
          () => deleteFolder.mutateAsync({ folderId }),
          "Folder deleted",
          () => "Failed to delete folder",
          () => {
            if (pathname === segmentPath("folder", folderId)) navigate.push("/");
          },
        )
      }
    />
  );
}

export function DeletePlaylistDialog({ isOpen, onClose, playlistId, playlistName }: DialogProps & { playlistId: string; playlistName: string }) {
  const { busy, run } = useDialogAction(onClose);
  const deletePlaylist = useDeletePlaylist();
  const pathname = usePathname();
  const navigate = useAppNavigate();
  return (
    <DeleteDialog
      isOpen={isOpen}
      onClose={onClose}
      title="Delete from Your Library?"
      name={playlistName}
      tail=""
      busy={busy}
      onConfirm={() =>
        void run(
          () => deletePlaylist.mutateAsync({ playlistId }),
          "Playlist deleted",
          () => "Failed to delete playlist",
          () => {
            if (pathname === playlistPath(playlistId)) navigate.push("/");
          },
        )
      }
    />
  );
}

export function EditPlaylistDialog({
  isOpen,
  onClose,
  playlistId,
  initialName,
  initialDescription,
  artworkUrl,
  first4Artworks,
}: DialogProps & {
  playlistId: string;
  initialName: string;
  initialDescription: string | null;
  artworkUrl: string | null;
  first4Artworks?: readonly string[] | null;
}) {
  const [name, setName] = useState(initialName);
  const [description, setDescription] = useState(initialDescription ?? "");
  const [cover, setCover] = useState(artworkUrl);
  const { busy, run } = useDialogAction(onClose);
  const editDetails = useEditPlaylistDetails();
  const refreshPlaylist = useRefreshPlaylist(playlistId);
  const upload = useImageSlotUpload({
    slot: "cover",
    playlistId,
    onChange: (url) => {
      setCover(url);
      void reloadLibrary();
      refreshPlaylist();
    },
  });

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    const trimmed = name.trim();
    if (!playlistNameFits(trimmed)) return;
    const text = description.trim();
    void run(
      async () => {
        const result = await editDetails.mutateAsync({ playlistId, name: trimmed, description: text === "" ? null : text });
        // Deleted on another device: it goes as a live notice of the delete would, and so does the dialog.
        if (!result.ok && result.reason === "not_found") {
          publishPlaylistGone(playlistId);
          onClose();
        }
        return result;
      },
      "Playlist updated",
      (result) => {
        if (!("reason" in result)) return "Failed to update playlist";
        return result.reason === "not_found" ? playlistGoneMessage : result.reason === "duplicate_name" ? duplicatePlaylistNameMessage : "Failed to update playlist";
      },
    );
  };

  return (
    <Modal isOpen={isOpen} onClose={onClose} title="Edit details" className="max-w-[34rem]">
      <form onSubmit={onSubmit} className="flex flex-col gap-4 sm:flex-row">
        <div className="shrink-0">
          <div className="group relative size-[180px] overflow-hidden rounded-lg shadow-lg">
            <CollectionArtwork artworkUrl={cover} first4Artworks={first4Artworks} className="size-full" />
            <button
              type="button"
              onClick={upload.choose}
              disabled={upload.busy}
              aria-label={cover ? "Change cover" : "Choose a cover photo"}
              className="focus-ring absolute inset-0 grid place-items-center bg-[#000]/60 text-sm font-semibold text-[#fff] opacity-0 transition-opacity group-hover:opacity-100 focus-visible:opacity-100"
            >
              {upload.busy ? "Saving…" : "Choose photo"}
            </button>
          </div>
          {cover && (
            <button type="button" onClick={() => void upload.remove()} disabled={upload.busy} className="focus-ring mt-2 text-xs font-semibold text-textMuted underline hover:text-textBase">
              Remove photo
            </button>
          )}
          {upload.error && (
            <p role="alert" className="mt-2 max-w-[180px] text-xs text-[#ff9aa5] in-data-[theme=light]:text-[#b3263a]">
              {upload.error}
            </p>
          )}
          {upload.elements}
        </div>
        <div className="flex min-w-0 flex-1 flex-col gap-3">
          <PlaylistNameField value={name} onChange={setName} autoFocus />
          <textarea
            aria-label="Description"
            className={cn(inputClassName(), "h-28 resize-none py-3")}
            placeholder="Add an optional description"
            value={description}
            onChange={(event) => setDescription(event.target.value)}
          />
          <div className="flex justify-end">
            <button type="submit" disabled={busy || !playlistNameFits(name)} className={primaryButton}>
              <Busy busy={busy}>Save</Busy>
            </button>
          </div>
        </div>
      </form>
    </Modal>
  );
}
