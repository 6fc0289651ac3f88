// The name a new playlist gets from a Create menu or "+ New playlist": "My Playlist #n", n
// starting at the number of playlists plus one and moving on past any name already taken.
export function nextPlaylistName(playlists: readonly { name: string }[]): string {
  const taken = new Set(playlists.map((playlist) => playlist.name));
  let n = playlists.length + 1;
  while (taken.has(`My Playlist #${n}`)) n += 1;
  return `My Playlist #${n}`;
}
