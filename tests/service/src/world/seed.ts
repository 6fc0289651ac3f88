// The fixed catalogue and users of the test world. Everything here is constant, so
// every run of the service serves the same data (only dates move with "today").

export type MoodName = "energetic" | "happy" | "calm" | "melancholic";

export interface GenreSeed {
  slug: string;
  name: string;
}

export interface ArtistSeed {
  id: string;
  name: string;
  genre: string;
  language: string;
  mood: MoodName;
  monthlyListeners: number;
  bio: string;
}

export interface AlbumSeed {
  id: string;
  title: string;
  artistId: string;
  type: "album" | "ep";
  releaseYear: number;
  label: string;
  trackTitles: string[];
}

export interface TrackSeed {
  id: string;
  /** 0-based position in the whole catalogue; decides pitch and length of its tone. */
  index: number;
  title: string;
  albumId: string;
  artistIds: string[];
  durationMs: number;
  isExplicit: boolean;
  isrc: string;
  genre: string;
  language: string;
  mood: MoodName;
  energy: number;
  valence: number;
  popularity: number;
  /** Pitch of the generated tone in Hz (a semitone apart from its neighbours). */
  frequencyHz: number;
}

export interface UserSeed {
  id: string;
  email: string;
  password: string;
  displayName: string;
  handle: string;
  bio: string | null;
  onboarded: boolean;
  role: string;
  tier: string;
}

export const genres: GenreSeed[] = [
  { slug: "ambient", name: "Ambient" },
  { slug: "synthwave", name: "Synthwave" },
  { slug: "indie-folk", name: "Indie Folk" },
  { slug: "jazz", name: "Jazz" },
  { slug: "hip-hop", name: "Hip-Hop" },
  { slug: "latin-pop", name: "Latin Pop" },
];

export const artists: ArtistSeed[] = [
  { id: "art-1", name: "Aurora Vale", genre: "ambient", language: "en", mood: "calm", monthlyListeners: 182_000, bio: "Slow-moving soundscapes recorded at dawn." },
  { id: "art-2", name: "Neon Harbor", genre: "synthwave", language: "en", mood: "energetic", monthlyListeners: 455_000, bio: "Night drives and analogue synthesizers." },
  { id: "art-3", name: "Juniper Road", genre: "indie-folk", language: "en", mood: "melancholic", monthlyListeners: 97_000, bio: "Songs from a cabin by the river." },
  { id: "art-4", name: "Blue Lantern Trio", genre: "jazz", language: "fr", mood: "calm", monthlyListeners: 64_000, bio: "A piano trio from Lyon." },
  { id: "art-5", name: "MC Parallax", genre: "hip-hop", language: "en", mood: "energetic", monthlyListeners: 1_240_000, bio: "Verses about cities and circuits." },
  { id: "art-6", name: "Sol de Marzo", genre: "latin-pop", language: "es", mood: "happy", monthlyListeners: 870_000, bio: "Sunlit pop from Valencia." },
  { id: "art-7", name: "Kaze no Oto", genre: "ambient", language: "ja", mood: "melancholic", monthlyListeners: 150_000, bio: "Wind, bells and tape loops." },
  { id: "art-8", name: "Rhea Sunder", genre: "synthwave", language: "hi", mood: "happy", monthlyListeners: 320_000, bio: "Bright synth pop from Mumbai." },
];

export const albums: AlbumSeed[] = [
  { id: "alb-01", title: "Morning Tones", artistId: "art-1", type: "album", releaseYear: 2019, label: "Quiet Field", trackTitles: ["First Light", "Fog Lifting", "Still Water", "Paper Birds", "Slow Sun"] },
  { id: "alb-02", title: "Harbor Lights", artistId: "art-2", type: "album", releaseYear: 2021, label: "Chrome Tide", trackTitles: ["Overdrive", "Coastline 1986", "Pulse Runner", "Midnight Arcade", "Laser Rain"] },
  { id: "alb-03", title: "River Letters", artistId: "art-3", type: "album", releaseYear: 2018, label: "Pinecone", trackTitles: ["Letters Home", "Cold Creek", "Lantern Song", "Hollow Oak"] },
  { id: "alb-04", title: "Rue des Lanternes", artistId: "art-4", type: "album", releaseYear: 2016, label: "Cave Bleue", trackTitles: ["Minuit", "Pluie Douce", "Le Quai", "Trois Notes"] },
  { id: "alb-05", title: "Circuit City", artistId: "art-5", type: "album", releaseYear: 2023, label: "Parallax Works", trackTitles: ["Boot Sequence", "Concrete Echo", "Voltage", "Skyline Verse"] },
  { id: "alb-06", title: "Verano Eterno", artistId: "art-6", type: "album", releaseYear: 2024, label: "Marzo Records", trackTitles: ["Sol y Sal", "Bailando Lento", "Mar Abierto", "Luz de Tarde"] },
  { id: "alb-07", title: "Kaze", artistId: "art-7", type: "ep", releaseYear: 2020, label: "Tape Garden", trackTitles: ["Hoshi", "Ame", "Suzu", "Yoru"] },
  { id: "alb-08", title: "Neon Monsoon", artistId: "art-8", type: "album", releaseYear: 2025, label: "Sunder Sound", trackTitles: ["Barish", "Rang", "Chandni", "Sapna"] },
  { id: "alb-09", title: "Afterglow", artistId: "art-1", type: "ep", releaseYear: 2024, label: "Quiet Field", trackTitles: ["Ember", "Dusk Choir", "Low Tide", "Night Bloom"] },
  { id: "alb-10", title: "Second Wave", artistId: "art-2", type: "album", releaseYear: 2025, label: "Chrome Tide", trackTitles: ["Reboot", "Glass Horizon", "Turbo Heart", "Static Love"] },
  { id: "alb-11", title: "Northern Verses", artistId: "art-5", type: "ep", releaseYear: 2025, label: "Parallax Works", trackTitles: ["Cold Open", "Signal Fire", "Long Way Up", "Outro North"] },
  { id: "alb-12", title: "Canciones de Invierno", artistId: "art-6", type: "album", releaseYear: 2022, label: "Marzo Records", trackTitles: ["Nieve", "Abrazo", "Camino Blanco", "Fuego Lento"] },
];

/** Features: album id → the guest artist of its second track. */
const features: Record<string, string> = { "alb-05": "art-8", "alb-06": "art-5", "alb-10": "art-1" };

function fraction(seed: number): number {
  // A fixed, well-spread value in [0, 1) per seed.
  const x = Math.sin(seed * 12.9898) * 43758.5453;
  return Math.round((x - Math.floor(x)) * 100) / 100;
}

function buildTracks(): TrackSeed[] {
  const list: TrackSeed[] = [];
  for (const album of albums) {
    const artist = artists.find((a) => a.id === album.artistId)!;
    album.trackTitles.forEach((title, i) => {
      const index = list.length;
      const guest = i === 1 ? features[album.id] : undefined;
      list.push({
        id: `trk-${String(index + 1).padStart(2, "0")}`,
        index,
        title,
        albumId: album.id,
        artistIds: guest ? [artist.id, guest] : [artist.id],
        durationMs: 6000 + (index % 7) * 1000,
        isExplicit: artist.genre === "hip-hop" && i % 2 === 0,
        isrc: `TVTST${String(album.releaseYear).slice(2)}${String(index + 1).padStart(5, "0")}`,
        genre: artist.genre,
        language: artist.language,
        mood: artist.mood,
        energy: fraction(index + 1),
        valence: fraction(index + 101),
        popularity: fraction(index + 201),
        frequencyHz: Math.round(220 * 2 ** (index / 12) * 100) / 100,
      });
    });
  }
  return list;
}

export const tracks: TrackSeed[] = buildTracks();

/** A tone outside the catalogue: nothing lists it; the song lookup and the media route serve it. */
export interface ToneSeed {
  id: string;
  title: string;
  durationMs: number;
  frequencyHz: number;
  /** A ladder: the tone rises by `stepHz` every `rungMs`, so the pitch heard tells the place in the song. */
  ladder?: { stepHz: number; rungMs: number };
}

const ladderBaseHz = 400;
const ladderStepHz = 60;
const ladderRungMs = 500;
const ladderRungs = 24;

/**
 * Tones for the sound tests. "long-n" last 36 s, room for crossfades of several seconds on
 * both ends; "join-nn" last 3 s, 100 Hz apart from 500 Hz up, so that at a join each is told
 * from its neighbours (and from the catalogue's semitone grid) within a few milliseconds;
 * "join-long-n" are joined as the "join-nn" are, but last as long as songs do (2 to 2¾ minutes,
 * each 15 s longer than the one before), 100 Hz apart from 2000 Hz up. "ladder-n" last 12 s,
 * a rung of 500 ms each 60 Hz above the one before, from 400 Hz up for the first and each ladder
 * on from where the one before ends: what sounds tells which song and where in it.
 */
export const testTones: ToneSeed[] = [
  ...[350, 450, 560, 700].map((frequencyHz, i) => ({ id: `long-${i + 1}`, title: `Long Tone ${i + 1}`, durationMs: 36_000, frequencyHz })),
  ...Array.from({ length: 14 }, (_, i) => ({
    id: `join-${String(i + 1).padStart(2, "0")}`,
    title: `Join Tone ${i + 1}`,
    durationMs: 3000,
    frequencyHz: 500 + i * 100,
  })),
  ...Array.from({ length: 4 }, (_, i) => ({
    id: `join-long-${i + 1}`,
    title: `Long Join Tone ${i + 1}`,
    durationMs: 120_000 + i * 15_000,
    frequencyHz: 2000 + i * 100,
  })),
  ...Array.from({ length: 3 }, (_, i) => ({
    id: `ladder-${i + 1}`,
    title: `Ladder ${i + 1}`,
    durationMs: ladderRungs * ladderRungMs,
    frequencyHz: ladderBaseHz + i * ladderRungs * ladderStepHz,
    ladder: { stepHz: ladderStepHz, rungMs: ladderRungMs },
  })),
];

export const userIds = {
  listener: "00000000-0000-4000-8000-000000000001",
  newcomer: "00000000-0000-4000-8000-000000000002",
  ada: "00000000-0000-4000-8000-000000000003",
  ben: "00000000-0000-4000-8000-000000000004",
} as const;

export const users: UserSeed[] = [
  { id: userIds.listener, email: "listener@tarvello.test", password: "Listener-Pass-2024", displayName: "Test Listener", handle: "test_listener", bio: "Listens to everything twice.", onboarded: true, role: "user", tier: "premium" },
  { id: userIds.newcomer, email: "newcomer@tarvello.test", password: "Newcomer-Pass-2024", displayName: "New Comer", handle: "new_comer", bio: null, onboarded: false, role: "user", tier: "free" },
  { id: userIds.ada, email: "ada@tarvello.test", password: "Ada-Friend-Pass-2024", displayName: "Ada Friend", handle: "ada_friend", bio: "Jazz on Sundays.", onboarded: true, role: "user", tier: "premium" },
  { id: userIds.ben, email: "ben@tarvello.test", password: "Ben-Friend-Pass-2024", displayName: "Ben Friend", handle: "ben_friend", bio: null, onboarded: true, role: "user", tier: "free" },
];

export const languageNames: Record<string, string> = { en: "English", es: "Spanish", fr: "French", hi: "Hindi", ja: "Japanese" };

/** The lyrics of every track: a few lines a second apart. */
export function lyricLines(track: TrackSeed): { timeMs: number; text: string }[] {
  const words = track.title.split(" ");
  return [0, 1, 2, 3].map((i) => ({ timeMs: i * 1500, text: `${words[i % words.length]} ${["la la", "oh", "in the light", "again"][i]}` }));
}
