import { AnimatePresence, motion } from "framer-motion";
import { useFriendsActivityQuery } from "../api/friendsActivity";
import { QueryView } from "@/design";
import { FriendCard } from "../components/FriendCard";
import { PrivacyMenu } from "../components/PrivacyMenu";
import { RecentActivity } from "../components/RecentActivity";
import { useFriendsListening, type FriendsListeningState } from "../api/friendsListening";

function ListeningBody({ state, serviceNowMs }: { state: FriendsListeningState; serviceNowMs: number }) {
  if (state.kind === "loading") {
    return (
      <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3" aria-busy="true">
        {[0, 1, 2].map((i) => (
          <div key={i} data-testid="friend-placeholder" className="h-44 rounded-2xl bg-white/6 motion-safe:animate-pulse" />
        ))}
      </div>
    );
  }
  if (state.kind === "failed") {
    return <p className="text-caption text-textMuted">Couldn't load your friends' listening. It retries in a minute.</p>;
  }
  if (state.friends.length === 0) {
    return (
      <p className="text-caption text-textMuted">
        No one is sharing their listening with you yet. Add friends or follow people, and what they play shows up here as it happens.
      </p>
    );
  }
  return (
    <ul className="grid gap-4 md:grid-cols-2 xl:grid-cols-3" aria-label="Friends listening">
      <AnimatePresence initial={false}>
        {state.friends.map((friend) => (
          <motion.li key={friend.userId} layout initial={{ opacity: 0, y: 8 }} animate={{ opacity: 1, y: 0 }} exit={{ opacity: 0, y: -8 }}>
            <FriendCard friend={friend} serviceNowMs={serviceNowMs} />
          </motion.li>
        ))}
      </AnimatePresence>
    </ul>
  );
}

function FriendsListening() {
  const { state, serviceNowMs } = useFriendsListening();
  const liveCount = state.kind === "loaded" ? state.friends.filter((friend) => friend.status === "playing").length : 0;
  return (
    <section className="flex flex-col gap-4" aria-labelledby="friends-listening-title">
      <header className="flex flex-wrap items-start justify-between gap-4">
        <div className="flex flex-col gap-1">
          {/* A green "Live" pill with nobody playing would claim what is not so: it shows only while someone is. */}
          {liveCount > 0 && (
            <span className="inline-flex w-fit items-center gap-2 rounded-full bg-white/8 px-2.5 py-0.5 text-caption font-semibold text-textBase">
              <span aria-hidden="true" className="h-2 w-2 rounded-full bg-brand motion-safe:animate-pulse" />
              {`${liveCount} live`}
            </span>
          )}
          <h1 id="friends-listening-title" className="text-section font-bold text-textBright">
            Friends listening
          </h1>
          <p className="text-caption text-textMuted">What friends and people you follow are playing, as far as each of them shares it.</p>
        </div>
        <PrivacyMenu />
      </header>
      <ListeningBody state={state} serviceNowMs={serviceNowMs} />
    </section>
  );
}

export function FriendsScreen() {
  const activity = useFriendsActivityQuery();
  return (
    <QueryView isLoading={activity.isPending} error={activity.error} hasData={activity.data !== undefined} onRetry={() => void activity.refetch()}>
      <div className="flex flex-col gap-10 px-6 py-6">
        <FriendsListening />
        {activity.data && <RecentActivity entries={activity.data.entries} nowMs={activity.data.serverTimeMs} />}
      </div>
    </QueryView>
  );
}
