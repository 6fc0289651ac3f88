import { Copy, X } from "lucide-react";
import { useEffect, useId, useState } from "react";
import { copyToClipboard } from "@/design/artwork/clipboard";
import { useUIStore } from "@/features/notify";
import { jamInviteLink } from "../jam/jamActions";

interface QrState {
  code: string;
  dataUrl: string | null;
}

export function JamInvitePanel({ joinCode, onDismiss }: { joinCode: string; onDismiss?: () => void }) {
  const link = joinCode ? jamInviteLink(joinCode) : "";
  const [qr, setQr] = useState<QrState>({ code: "", dataUrl: null });
  const [manual, setManual] = useState(false);
  const ids = useId();

  useEffect(() => {
    if (!link) return;
    let current = true;
    void import("qrcode")
      .then((qrcode) => qrcode.toDataURL(link, { width: 320, margin: 1, color: { dark: "#000000", light: "#ffffff" } }))
      .then(
        (dataUrl) => {
          if (current) setQr({ code: joinCode, dataUrl });
        },
        () => {
          if (current) setQr({ code: joinCode, dataUrl: null });
        },
      );
    return () => {
      current = false;
    };
  }, [link, joinCode]);

  const copy = async () => {
    const { showToast, showError } = useUIStore.getState();
    if (await copyToClipboard(link)) {
      setManual(false);
      showToast("Link copied to clipboard");
    } else {
      setManual(true);
      showError("Copy blocked by the browser. Select the link below to copy it.");
    }
  };

  const image = qr.code === joinCode ? qr.dataUrl : null;
  return (
    <section aria-labelledby={`${ids}-title`} className="relative flex flex-col gap-4 rounded-3xl border border-white/8 bg-white/4 p-6 md:flex-row md:items-center">
      <div className="flex h-40 w-40 shrink-0 items-center justify-center overflow-hidden rounded-2xl bg-white p-2">
        {image ? (
          <img src={image} alt={`QR code linking to ${link}`} className="h-full w-full" />
        ) : (
          <span className="font-mono text-feature font-bold tracking-widest text-black">{joinCode}</span>
        )}
      </div>
      <div className="flex min-w-0 flex-1 flex-col gap-3">
        <h2 id={`${ids}-title`} className="text-feature font-bold text-textBright">
          Invite friends to your Jam
        </h2>
        <p className="text-caption text-textMuted">Copy and share the link with your friends, or ask them to scan the QR code.</p>
        <button
          type="button"
          disabled={!link}
          onClick={() => void copy()}
          className="inline-flex w-fit items-center gap-2 rounded-full bg-brand px-5 py-2 font-bold text-black disabled:opacity-50 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand"
        >
          <Copy className="h-4 w-4" aria-hidden="true" /> Copy link
        </button>
        {manual && (
          <label className="flex flex-col gap-1 text-caption text-textMuted">
            Copy this link manually
            <input
              readOnly
              value={link}
              onFocus={(event) => event.currentTarget.select()}
              className="rounded-full border border-white/10 bg-black/20 px-4 py-2 text-textBase focus-visible:outline-2 focus-visible:outline-brand"
            />
          </label>
        )}
      </div>
      {onDismiss && (
        <button
          type="button"
          aria-label="Dismiss invite panel"
          onClick={onDismiss}
          className="absolute right-3 top-3 flex h-8 w-8 items-center justify-center rounded-full hover:bg-white/10 focus-visible:outline-2 focus-visible:outline-brand"
        >
          <X className="h-4 w-4" aria-hidden="true" />
        </button>
      )}
    </section>
  );
}
