import { useState, type FormEvent } from "react";
import { cn, Modal } from "@/design";
import { FormMessage, inputClassName } from "@/design/FormMessage";
import { PlaylistNameField, playlistNameFits } from "../components/PlaylistNameField";

/** The owner's "Edit details": the playlist's name and description, opened with `name` and `description`. */
export function PlaylistDetailsDialog({
  open,
  name,
  description,
  saving,
  error,
  onClose,
  onSave,
}: {
  open: boolean;
  name: string;
  description: string | null;
  /** An earlier save is still on its way: no second one may start. */
  saving: boolean;
  /** Why the save of the text it opens with was refused: said in the dialog, over the backdrop. */
  error?: string | null;
  onClose: () => void;
  onSave: (name: string, description: string | null) => void;
}) {
  const [draftName, setDraftName] = useState(name);
  const [draftDescription, setDraftDescription] = useState(description ?? "");
  // The fields start from the given text each time the dialog opens, and are the user's while
  // it is open: a name arriving from elsewhere meanwhile does not overwrite what is being typed.
  const [shownOpen, setShownOpen] = useState(open);
  if (open !== shownOpen) {
    setShownOpen(open);
    if (open) {
      setDraftName(name);
      setDraftDescription(description ?? "");
    }
  }
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!playlistNameFits(draftName) || saving) return;
    const text = draftDescription.trim();
    onSave(draftName.trim(), text === "" ? null : text);
  };
  return (
    <Modal isOpen={open} onClose={onClose} title="Edit details" className="max-w-[30rem]">
      <form onSubmit={submit} className="flex flex-col gap-3">
        <PlaylistNameField value={draftName} onChange={setDraftName} />
        <textarea aria-label="Description" className={cn(inputClassName(), "min-h-24")} placeholder="Add an optional description" maxLength={300} value={draftDescription} onChange={(event) => setDraftDescription(event.target.value)} />
        <FormMessage message={error} />
        <button type="submit" disabled={!playlistNameFits(draftName) || saving} className="focus-ring self-end rounded-full bg-brand px-5 py-2 text-sm font-bold text-black disabled:opacity-50">
          {saving ? "Saving..." : "Save"}
        </button>
      </form>
    </Modal>
  );
}
