import { CapsuleArtistRow, CapsuleSubScreen } from "../components/CapsuleRanked";

export function CapsuleArtistsScreen() {
  return (
    <CapsuleSubScreen title="Top artists" pending={null}>
      {(payload) => (
        <>
          <h1 className="text-section md:text-[2.25rem] md:leading-tight font-extrabold text-textBright">
            You listened to {payload.totalUniqueArtists || payload.topArtists.length} artists this month.
          </h1>
          <ol className="flex flex-col">
            {payload.topArtists.map((artist, i) => (
              <CapsuleArtistRow key={`${artist.name}-${i}`} artist={artist} rank={i + 1} />
            ))}
          </ol>
        </>
      )}
    </CapsuleSubScreen>
  );
}
