import { CapsuleSubScreen, CapsuleTrackRow } from "../components/CapsuleRanked";

export function CapsuleTracksScreen() {
  return (
    <CapsuleSubScreen title="Top songs" pending={null}>
      {(payload, periodKey) => (
        <>
          <h1 className="text-section md:text-[2.25rem] md:leading-tight font-extrabold text-textBright">
            You played {payload.totalUniqueTracks || payload.topTracks.length} different songs this month.
          </h1>
          <ol className="flex flex-col">
            {payload.topTracks.map((track, i) => (
              <CapsuleTrackRow key={`${track.providerTrackId}-${i}`} track={track} rank={i + 1} periodKey={periodKey} />
            ))}
          </ol>
        </>
      )}
    </CapsuleSubScreen>
  );
}
