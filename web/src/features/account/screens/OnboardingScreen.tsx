import { QueryView } from "@/design";
import { useAuth } from "@/features/auth";
import { useOnboardingOptionsQuery } from "../api/onboardingOptions";
import { OnboardingFlow } from "../onboarding/OnboardingFlow";

export function OnboardingScreen() {
  const options = useOnboardingOptionsQuery();
  const { user } = useAuth();
  const greetingName = user?.displayName?.trim().split(" ")[0] ?? "";
  return (
    <section aria-label="Onboarding" className="flex min-h-full items-center justify-center px-6 py-10">
      <QueryView isLoading={options.isPending} error={options.error} hasData={options.data !== undefined} onRetry={() => void options.refetch()}>
        {options.data && (
          <OnboardingFlow
            greetingName={greetingName}
            genreOptions={options.data.genres}
            languageOptions={options.data.languages}
            popularArtists={options.data.artists}
          />
        )}
      </QueryView>
    </section>
  );
}
