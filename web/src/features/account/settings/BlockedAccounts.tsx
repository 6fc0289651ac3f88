import { useState, useTransition } from "react";
import type { UserRef } from "@/api/contracts";
import { AppLink } from "@/design";
import { FormMessage } from "@/design/FormMessage";
import { useSetBlocked } from "@/features/social";
import { SectionHeading } from "./SettingsSection";

export function BlockedAccounts({ initialUsers }: { initialUsers: readonly UserRef[] }) {
  const [users, setUsers] = useState(initialUsers);
  const [message, setMessage] = useState<string | null>(null);
  const [pending, startTransition] = useTransition();
  const setBlocked = useSetBlocked();

  function unblock(userId: string) {
    setMessage(null);
    startTransition(async () => {
      // The write marks the list this tab was read from, and the social reads.
      const result = await setBlocked.mutateAsync({ targetUserId: userId, blocked: false });
      startTransition(() => {
        if (result.ok) setUsers((current) => current.filter((user) => user.userId !== userId));
        else setMessage(result.message);
      });
    });
  }

  return (
    <section aria-labelledby="blocked-heading" className="flex flex-col gap-4">
      <SectionHeading
        id="blocked-heading"
        title="Blocked accounts"
        line="Blocked people can't follow you, see your profile or playlists, invite you, or join your Jams and Blends."
      />
      {users.length === 0 ? (
        <p className="text-sm text-textMuted">You haven't blocked anyone.</p>
      ) : (
        <ul className="divide-y divide-white/6">
          {users.map((user) => (
            <li key={user.userId} className="flex items-center justify-between gap-4 py-3">
              <div className="min-w-0">
                <AppLink href={`/user/${encodeURIComponent(user.handle)}`} className="block truncate text-sm font-semibold hover:underline">
                  {user.displayName}
                </AppLink>
                <p className="text-xs text-textMuted">@{user.handle}</p>
              </div>
              <button
                type="button"
                disabled={pending}
                onClick={() => unblock(user.userId)}
                className="rounded-full px-4 py-1.5 text-sm font-semibold ring-1 ring-white/15 outline-none focus-visible:ring-2 focus-visible:ring-brandBright disabled:opacity-50"
              >
                Unblock
              </button>
            </li>
          ))}
        </ul>
      )}
      <FormMessage message={message} />
    </section>
  );
}
