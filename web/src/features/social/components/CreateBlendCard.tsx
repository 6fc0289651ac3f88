import { Copy, Plus } from "lucide-react";
import { useId } from "react";
import { copyToClipboard } from "@/design/artwork/clipboard";
import { useUIStore } from "@/features/notify";
import { useCreateBlend } from "../hooks/useCreateBlend";

export function CreateBlendCard() {
  const { inviteUrl, pending, createBlend } = useCreateBlend();
  const fieldId = useId();
  const copy = async () => {
    const { showToast, showError } = useUIStore.getState();
    if (await copyToClipboard(inviteUrl)) showToast("Invite link copied to clipboard");
    else showError("Copy blocked by the browser. Select the link to copy it.");
  };
  return (
    <section className="flex flex-col gap-4 rounded-3xl border border-white/8 bg-white/4 p-6" aria-labelledby={`${fieldId}-title`}>
      <div className="flex flex-col gap-1">
        <h2 id={`${fieldId}-title`} className="text-feature font-bold text-textBright">
          Create a Blend
        </h2>
        <p className="text-caption text-textMuted">Invite friends and Tarvello builds a shared playlist from the overlap in what you all actually listen to.</p>
      </div>
      <button
        type="button"
        onClick={() => void createBlend()}
        disabled={pending}
        className="inline-flex w-fit items-center gap-2 rounded-full bg-brand px-5 py-2 font-bold text-black disabled:opacity-60 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand"
      >
        <Plus className="h-4 w-4" aria-hidden="true" />
        {pending ? "Creating…" : "Create a Blend"}
      </button>
      {inviteUrl !== "" && (
        <div className="flex flex-col gap-2">
          <label htmlFor={fieldId} className="text-caption font-semibold text-textBase">
            Share this invite link
          </label>
          <div className="flex gap-2">
            <input
              id={fieldId}
              readOnly
              value={inviteUrl}
              onFocus={(event) => event.currentTarget.select()}
              className="min-w-0 flex-1 rounded-full border border-white/10 bg-black/20 px-4 py-2 text-caption text-textBase focus-visible:outline-2 focus-visible:outline-brand"
            />
            <button
              type="button"
              onClick={() => void copy()}
              className="inline-flex items-center gap-2 rounded-full border border-white/20 px-4 py-2 text-caption font-semibold text-textBright hover:bg-white/8 focus-visible:outline-2 focus-visible:outline-brand"
            >
              <Copy className="h-4 w-4" aria-hidden="true" /> Copy link
            </button>
          </div>
        </div>
      )}
    </section>
  );
}
