import { Monitor } from "lucide-react";
import { useState, useTransition } from "react";
import { Switch } from "@/design";
import { FormMessage } from "@/design/FormMessage";
import { useSaveNotificationPreference } from "../api/saveNotificationPreference";
import type { NotificationChoice } from "./notificationTypes";
import { notificationTypeTexts } from "./notificationTypes";
import { SectionHeading } from "./SettingsSection";

function NotificationDeviceRow() {
  return (
    <div className="flex items-start gap-4 rounded-[14px] bg-brand/8 p-4 ring-1 ring-brand/25 ring-inset">
      <Monitor aria-hidden="true" className="mt-0.5 h-5 w-5 text-brandBright" />
      <div>
        <p className="text-sm font-semibold">This computer</p>
        <p className="mt-0.5 text-xs text-textMuted">
          Tarvello shows notifications here while it is running, including from the tray. Quit it from the tray and they wait until you open it again.
        </p>
      </div>
    </div>
  );
}

export function NotificationSettings({ initialPreferences }: { initialPreferences: readonly NotificationChoice[] }) {
  const [list, setList] = useState(initialPreferences);
  const [message, setMessage] = useState<string | null>(null);
  const [pending, startTransition] = useTransition();
  const savePreference = useSaveNotificationPreference();

  function change(type: NotificationChoice["type"], enabled: boolean) {
    const kept = list;
    setList(kept.map((entry) => (entry.type === type ? { ...entry, enabled } : entry)));
    setMessage(null);
    startTransition(async () => {
      const result = await savePreference.mutateAsync({ type, enabled });
      startTransition(() => {
        if (result.ok) setList(result.preferences);
        else {
          setList(kept);
          setMessage(result.message);
        }
      });
    });
  }

  return (
    <section aria-labelledby="notifications-heading" className="flex flex-col gap-4">
      <SectionHeading
        id="notifications-heading"
        title="Notifications"
        line="Choose which notifications Tarvello sends. Your choices apply to every device you are signed in on: phone, computer and browser."
      />
      <NotificationDeviceRow />
      <ul className="divide-y divide-white/6">
        {list.map(({ type, enabled }) => {
          const { label, hint } = notificationTypeTexts[type];
          return (
            <li key={type} className="flex items-center justify-between gap-6 py-3">
              <div>
                <p className="text-sm font-semibold">{label}</p>
                <p className="mt-0.5 text-xs text-textMuted">{hint}</p>
              </div>
              <Switch aria-label={label} checked={enabled} disabled={pending} onCheckedChange={(next) => change(type, next)} />
            </li>
          );
        })}
      </ul>
      <FormMessage message={message} />
    </section>
  );
}
