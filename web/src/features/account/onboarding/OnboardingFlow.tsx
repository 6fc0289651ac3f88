import { AnimatePresence, motion } from "framer-motion";
import { useActionState, useState } from "react";
import type { OnboardingArtist } from "@/api/contracts";
import { cn } from "@/design";
import {
  onboardingMaxPerKind,
  onboardingMinArtists,
  onboardingMinGenres,
  onboardingMinLanguages,
  onboardingStepCount,
  toggleChoice,
} from "../taste";
import { ArtistStep, type ChosenArtist } from "./ArtistStep";
import { ChoiceChip } from "./ChoiceChip";
import { StartListeningButton } from "./StartListeningButton";
import { useSubmitTaste } from "../api/submitTaste";
import type { OnboardingFormState } from "./submitTasteAction";

const minimums = [onboardingMinGenres, onboardingMinLanguages, onboardingMinArtists] as const;
const initialState: OnboardingFormState = { status: "idle" };
const sameArtist = (a: ChosenArtist, b: ChosenArtist) => a.id === b.id;

function stepHeader(step: number, greetingName: string) {
  switch (step) {
    case 0:
      return {
        title: greetingName ? `What moves you, ${greetingName}?` : "What moves you?",
        caption: `Choose at least ${onboardingMinGenres} genres. We use them to shape your first mixes.`,
      };
    case 1:
      return {
        title: "Which languages do you listen in?",
        caption: `Choose at least ${onboardingMinLanguages}. You can always add more later.`,
      };
    default:
      return { title: "Pick a few artists you love", caption: `Search and choose at least ${onboardingMinArtists} artists.` };
  }
}

export function OnboardingFlow({
  greetingName,
  genreOptions,
  languageOptions,
  popularArtists,
}: {
  greetingName: string;
  genreOptions: readonly string[];
  languageOptions: readonly string[];
  popularArtists: readonly OnboardingArtist[];
}) {
  const [step, setStep] = useState(0);
  const [genres, setGenres] = useState<string[]>([]);
  const [languages, setLanguages] = useState<string[]>([]);
  const [artists, setArtists] = useState<ChosenArtist[]>([]);
  const { mutateAsync: submitTaste } = useSubmitTaste();
  const [state, formAction, pending] = useActionState((_previous: OnboardingFormState, form: FormData) => submitTaste(form), initialState);

  const count = [genres.length, languages.length, artists.length][step];
  const minimum = minimums[step];
  const enough = count >= minimum;
  const last = step === onboardingStepCount - 1;
  const header = stepHeader(step, greetingName);

  const chips = (options: readonly string[], chosen: string[], set: (next: string[]) => void) => (
    <div className="flex flex-wrap gap-2">
      {options.map((option) => {
        const selected = chosen.includes(option);
        return (
          <ChoiceChip
            key={option}
            label={option}
            selected={selected}
            disabled={!selected && chosen.length >= onboardingMaxPerKind}
            onToggle={() => set(toggleChoice(chosen, option))}
          />
        );
      })}
    </div>
  );

  return (
    <form action={formAction} className="flex w-full max-w-3xl flex-col gap-6 rounded-[24px] bg-white/5 p-8 ring-1 ring-white/10">
      {genres.map((genre) => (
        <input key={`g-${genre}`} type="hidden" name="genre" value={genre} />
      ))}
      {languages.map((language) => (
        <input key={`l-${language}`} type="hidden" name="language" value={language} />
      ))}
      {artists.map((artist) => (
        <input key={`a-${artist.id}`} type="hidden" name="artist" value={JSON.stringify({ id: artist.id, name: artist.name })} />
      ))}
      <div className="flex gap-2" aria-hidden="true">
        {Array.from({ length: onboardingStepCount }, (_, index) => (
          <span key={index} className={cn("h-1 flex-1 rounded-full", index <= step ? "bg-brandBright" : "bg-white/12")} />
        ))}
      </div>
      <AnimatePresence mode="wait" initial={false}>
        <motion.header
          key={step}
          initial={{ opacity: 0, y: 16 }}
          animate={{ opacity: 1, y: 0 }}
          exit={{ opacity: 0, y: -16 }}
          transition={{ duration: 0.22, ease: "easeOut" }}
        >
          <p className="text-xs font-bold tracking-wider text-brandBright uppercase">{`Step ${step + 1} of ${onboardingStepCount}`}</p>
          <h1 className="mt-1 text-3xl font-bold">{header.title}</h1>
          <p className="mt-2 text-textMuted">{header.caption}</p>
        </motion.header>
      </AnimatePresence>
      {step === 0 && chips(genreOptions, genres, setGenres)}
      {step === 1 && chips(languageOptions, languages, setLanguages)}
      {step === 2 && (
        <ArtistStep popularArtists={popularArtists} chosen={artists} onToggle={(artist) => setArtists(toggleChoice(artists, artist, sameArtist))} />
      )}
      {state.status === "error" && (
        <div role="alert" className="rounded-[14px] bg-negative/10 px-4 py-3 text-sm text-[#ff9aa5] ring-1 ring-negative/25 ring-inset in-data-[theme=light]:text-[#b3263a]">
          {state.message}
        </div>
      )}
      <footer className="flex items-center justify-between gap-4">
        <button
          type="button"
          disabled={step === 0}
          onClick={() => setStep(step - 1)}
          className="rounded-full px-5 py-2.5 text-sm font-semibold ring-1 ring-white/15 outline-none focus-visible:ring-2 focus-visible:ring-brandBright disabled:opacity-40"
        >
          Back
        </button>
        <p aria-live="polite" className="text-sm text-textMuted">{`${count} of ${minimum} selected`}</p>
        {last ? (
          <StartListeningButton disabled={!enough} pending={pending} />
        ) : (
          <button
            type="button"
            disabled={!enough}
            onClick={() => setStep(Math.min(step + 1, onboardingStepCount - 1))}
            className="rounded-full bg-textBase px-6 py-2.5 text-sm font-bold text-black outline-none focus-visible:ring-2 focus-visible:ring-brandBright disabled:opacity-40"
          >
            Continue
          </button>
        )}
      </footer>
    </form>
  );
}
