import { BadgeCheck, Music, User } from "lucide-react";
import { useParams } from "react-router";
import { resolveArtworkUrl, toTrackViews, type TrackView } from "@/api";
import { useProfileQuery } from "../api/profile";
import type { UserProfile } from "@/api/contracts";
import { EmptyState, QueryView, Section, countNoun } from "@/design";
import { EntityCard } from "@/features/library";
import { EntityTrackList, entityPath, playlistPath } from "@/features/songs";
import { FollowButton } from "../components/FollowButton";
import { compactCount, profileAccent } from "../format";


function ProfileHeader({ profile }: { profile: UserProfile }) {
  const accent = profileAccent(profile.accentColor, profile.handle);
  const counts = [
    ["Followers", profile.followerCount],
    ["Following", profile.followingCount],
    ["Playlists", profile.playlistCount],
  ] as const;
  return (
    <header
      data-testid="profile-header"
      className="relative overflow-hidden px-6 pb-8 pt-16"
      // The wash fades into the page itself, dark or light, so the counts and the Follow button below stand on the theme's own ground.
      style={{ background: `linear-gradient(180deg, ${accent} 0%, ${accent}66 38%, transparent 100%)` }}
    >
      {profile.bannerUrl && (
        <img
          src={resolveArtworkUrl(profile.bannerUrl, 1280)}
          alt=""
          className="absolute inset-x-0 top-0 h-56 w-full object-cover opacity-60 [mask-image:linear-gradient(to_bottom,black,transparent)]"
        />
      )}
      <div className="relative flex flex-wrap items-end gap-6">
        {profile.avatarUrl ? (
          <img src={resolveArtworkUrl(profile.avatarUrl, 256)} alt="" className="h-40 w-40 rounded-full object-cover shadow-2xl" />
        ) : (
          <span aria-hidden="true" className="flex h-40 w-40 items-center justify-center rounded-full bg-black/30 text-white/80 shadow-2xl">
            <User className="h-16 w-16" />
          </span>
        )}
        <div className="flex min-w-0 flex-1 flex-col gap-2">
          <p className="flex items-center gap-2 text-caption font-semibold text-white/90">
            Profile
            {profile.isVerified && <BadgeCheck className="h-4 w-4 text-brand" aria-label="Verified" role="img" />}
            {profile.followsViewer && <span className="rounded-full bg-black/30 px-2 py-0.5 text-white">Follows you</span>}
          </p>
          <h1 className="truncate text-display font-black text-white">{profile.displayName}</h1>
          <p className="text-white/80">@{profile.handle}</p>
          {profile.bio && <p className="max-w-2xl whitespace-pre-line text-white/90">{profile.bio}</p>}
          <dl className="flex flex-wrap gap-5 text-caption text-white/90">
            {counts.map(([label, value]) => (
              <div key={label} className="flex gap-1">
                <dd className="font-bold text-white">{compactCount(value)}</dd>
                <dt>{label}</dt>
              </div>
            ))}
          </dl>
          {!profile.isOwner && profile.canFollow && (
            <FollowButton key={profile.userId} userId={profile.userId} displayName={profile.displayName} initiallyFollowing={profile.isFollowing} />
          )}
        </div>
      </div>
    </header>
  );
}

const restrictedTexts: Record<Exclude<UserProfile["restriction"], "none">, string> = {
  private: "This profile is private.",
  followers: "Only followers see what this profile shares.",
  friends: "Only friends see what this profile shares.",
};

function ProfileBody({ profile }: { profile: UserProfile }) {
  const tracks: TrackView[] = toTrackViews(profile.topTracks);
  if (tracks.length === 0 && profile.topArtists.length === 0 && profile.playlists.length === 0) {
    // Nothing to list: say why rather than leave a blank band under the header.
    const [title, description] =
      profile.restriction !== "none"
        ? [restrictedTexts[profile.restriction], "Their playlists and top music are hidden."]
        : profile.isOwner
          ? ["Nothing here yet", "Your top music and public playlists show up here as you listen."]
          : ["Nothing here yet", `${profile.displayName} has no public playlists or top music yet.`];
    return (
      <div className="px-6 py-6">
        <EmptyState icon={Music} title={title} description={description} />
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-10 px-6 py-6">
      {tracks.length > 0 && (
        <Section title="Top tracks">
          <EntityTrackList tracks={tracks} contextLabel={`${profile.displayName} top tracks`} variant="track" />
        </Section>
      )}
      {profile.topArtists.length > 0 && (
        <Section title="Top artists">
          <div className="grid grid-cols-[repeat(auto-fill,minmax(10rem,1fr))] gap-4">
            {profile.topArtists.map((artist) => (
              <EntityCard
                key={artist.id}
                kind="artist"
                entityId={artist.id}
                href={entityPath("artist", artist.id)}
                title={artist.name}
                subtitle="Artist"
                artworkUrl={artist.imageUrl}
                shape="circle"
              />
            ))}
          </div>
        </Section>
      )}
      {profile.playlists.length > 0 && (
        <Section title="Playlists">
          <div className="grid grid-cols-[repeat(auto-fill,minmax(10rem,1fr))] gap-4">
            {profile.playlists.map((playlist) => (
              <EntityCard
                key={playlist.id}
                kind="playlist"
                entityId={playlist.id}
                href={playlistPath(playlist.id)}
                title={playlist.name}
                subtitle={countNoun(playlist.trackCount, "song")}
                artworkUrl={playlist.artworkUrl}
              />
            ))}
          </div>
        </Section>
      )}
    </div>
  );
}

export function ProfileScreen() {
  const handle = useParams().handle ?? "";
  const profile = useProfileQuery(handle);
  return (
    <QueryView isLoading={profile.isPending} error={profile.error} hasData={profile.data !== undefined} onRetry={() => void profile.refetch()}>
      {profile.data && (
        <>
          <ProfileHeader profile={profile.data} />
          <ProfileBody profile={profile.data} />
        </>
      )}
    </QueryView>
  );
}
