// The template creator: a photographed or scanned cheque becomes a user template in
// three steps — straighten it and set its printed size, place the printable boxes, then
// name and save it. Images are uploaded only by a save, and a failed save removes them.
import { useEffect, useMemo, useRef, useState } from "react";
import { createTemplate, updateTemplate } from "../../host/records-api.ts";
import { deleteUpload, uploadImage } from "../../host/upload-api.ts";
import { loadWorkspaceProfile } from "../../app/services/workspace-profile.ts";
import { ErrorBox } from "../../app/widgets/error-box.tsx";
import { errorText } from "../../app/common/error-text.ts";
import type { Bank, ChequeTemplate } from "../../app/common/records.ts";
import { A4PagePreview } from "./a4-page-preview.tsx";
import { AlignTextsStep } from "./align-texts-step.tsx";
import {
  bankChoices,
  initialCreatorState,
  previewImageWidth,
  resolvePreviewValues,
  takePreview,
  templateSaveBody,
  type CreatorMode,
  type CreatorState,
  type Uploaded,
} from "./creator-state.ts";
import { LayoutStep } from "./layout-step.tsx";
import { isPrintableGeometry } from "./print-geometry.ts";
import { PrintGeometryPanel } from "./print-geometry-panel.tsx";
import { isObjectUrl, type ProcessedImage } from "./processed-image.ts";
import { geometryRefused, nameMissing, passwordMissing, saveFailure, type CreatorError } from "./creator-errors.ts";
import { SaveStep } from "./save-step.tsx";
import { StepCard } from "./step-card.tsx";

export interface TemplateCreatorProps {
  banks: Bank[];
  initialError?: string;
  mode?: CreatorMode;
  initialTemplate?: ChequeTemplate | null;
  initialBankId: string;
  onSaved: () => Promise<void> | void;
}

const storedAddress = (...candidates: (string | null | undefined)[]) => candidates.find((url) => url && !isObjectUrl(url)) ?? null;

export function TemplateCreator({ banks, initialError, mode = "create", initialTemplate, initialBankId, onSaved }: TemplateCreatorProps) {
  const [state, setState] = useState<CreatorState>(() => initialCreatorState(mode, initialBankId, initialTemplate));
  const [error, setError] = useState<CreatorError | null>(null);
  const [saving, setSaving] = useState(false);
  const [password, setPassword] = useState("");
  const [passwordAsked, setPasswordAsked] = useState(() => loadWorkspaceProfile()?.safetyPasswordRequired === true);
  const nameRef = useRef<HTMLInputElement>(null);
  const passwordRef = useRef<HTMLInputElement>(null);
  // Focus moves to the password field once it is on the page.
  const [passwordFocusRequest, setPasswordFocusRequest] = useState(0);
  useEffect(() => {
    if (passwordFocusRequest > 0) passwordRef.current?.focus();
  }, [passwordFocusRequest]);
  const update = (changes: Partial<CreatorState>) => setState((current) => ({ ...current, ...changes }));
  const { processed } = state;

  const resolvedValues = useMemo(
    () =>
      resolvePreviewValues(state.previewValues, state.fields, state.fontSize, state.currency, state.decimalPlaces, previewImageWidth(state, initialTemplate)),
    [state, initialTemplate],
  );
  const choices = useMemo(() => bankChoices(banks, state.bankId), [banks, state.bankId]);

  const initialImageUrl = storedAddress(state.source?.url, processed?.originalUrl, initialTemplate?.originalImageUrl, initialTemplate?.imageUrl);
  const initialImageMetadata = processed
    ? { width: processed.originalWidth ?? null, height: processed.originalHeight ?? null, dpiX: processed.originalDpiX ?? null, dpiY: processed.originalDpiY ?? null }
    : null;

  const save = async () => {
    if (!processed) return;
    if (!state.name.trim()) {
      setError(nameMissing);
      nameRef.current?.focus();
      nameRef.current?.scrollIntoView({ block: "center" });
      return;
    }
    const typedPassword = password.trim();
    if (passwordAsked && !typedPassword) {
      setError(passwordMissing);
      setPasswordFocusRequest((request) => request + 1);
      return;
    }
    // A size of zero or less would print the cheque off the page.
    if (!isPrintableGeometry(state.geometry)) {
      setError(geometryRefused);
      return;
    }
    setSaving(true);
    setError(null);
    const uploads: Uploaded[] = [];
    const upload = async (file: File) => {
      const { upload: stored } = await uploadImage(file, "cheque-template-image");
      uploads.push(stored);
      return stored;
    };
    try {
      const image = processed.file ? await upload(processed.file) : null;
      const sourceImage = state.source?.file ? await upload(state.source.file) : null;
      const body = templateSaveBody(state, choices, image, sourceImage);
      const secret = typedPassword || undefined;
      if (mode === "edit" && initialTemplate) await updateTemplate(initialTemplate.id, body, secret);
      else await createTemplate(body, secret);
    } catch (failure) {
      void Promise.allSettled(uploads.map((stored) => deleteUpload(stored.key)));
      const refused = saveFailure(failure, errorText(failure, "Failed to save template."));
      setError(refused);
      if (refused.kind === "password") {
        setPasswordAsked(true);
        setPasswordFocusRequest((request) => request + 1);
      }
      setSaving(false);
      return;
    }
    // The template is stored: what follows must not remove its images.
    try {
      await onSaved();
    } finally {
      setSaving(false);
    }
  };

  const clearError = () => setError(null);
  const stepOneBody = (
    <div className="grid gap-5">
      <LayoutStep
        initialImageUrl={initialImageUrl}
        initialImageMetadata={initialImageMetadata}
        onPreviewChange={(preview: ProcessedImage) => setState((current) => takePreview(current, preview, mode))}
        onContinue={() => {
          if (processed) update({ step1Complete: true });
        }}
      />
      {processed ? (
        <div className="grid min-w-0 gap-5 lg:grid-cols-[minmax(0,300px)_minmax(0,1fr)]">
          <PrintGeometryPanel
            printGeometry={state.geometry}
            onChange={(geometry) => {
              if (error?.kind === "geometry") clearError();
              update({ geometry });
            }}
            error={error?.kind === "geometry" ? error.message : null}
          />
          <A4PagePreview image={processed} printGeometry={state.geometry} />
        </div>
      ) : null}
    </div>
  );

  return (
    <div data-slot="template-creator" className="grid gap-5">
      {initialError ? <ErrorBox message={initialError} /> : null}
      <StepCard
        number={1}
        title="Prepare cheque layout"
        description="Choose a cheque image, place four corners on the cheque edges, then inspect the corrected preview."
        complete={state.step1Complete}
        banner="Cheque layout prepared"
        onEdit={() => update({ step1Complete: false, step2Complete: false })}
        keepBodyMounted
      >
        {stepOneBody}
      </StepCard>
      {processed && state.step1Complete ? (
        <StepCard
          number={2}
          title="Align printable texts"
          description="Drag the printable fields to align them with the cheque layout."
          complete={state.step2Complete}
          banner="Printable texts aligned"
          onEdit={() => update({ step2Complete: false })}
        >
          <AlignTextsStep
            image={processed}
            fields={state.fields}
            fontSize={state.fontSize}
            chequeWidthMm={state.geometry.chequeWidthMm}
            previewValues={resolvedValues}
            onFieldsChange={(fields) => update({ fields })}
            onFontSizeChange={(fontSize) => update({ fontSize })}
            onContinue={() => update({ step2Complete: true })}
          />
        </StepCard>
      ) : null}
      {processed && state.step1Complete && state.step2Complete ? (
        <StepCard number={3} title="Save template" description="Optionally choose a bank and save the manual cheque template.">
          <SaveStep
            name={state.name}
            onNameChange={(name) => {
              clearError();
              update({ name });
            }}
            bankId={state.bankId}
            onBankChange={(bankId) => update({ bankId })}
            bankChoices={choices}
            currency={state.currency}
            onCurrencyChange={(currency) => update({ currency })}
            decimalPlaces={state.decimalPlaces}
            onDecimalPlacesChange={(decimalPlaces) => update({ decimalPlaces })}
            showPassword={passwordAsked}
            password={password}
            onPasswordChange={(text) => {
              clearError();
              setPassword(text);
            }}
            previewValues={state.previewValues}
            onPreviewValuesChange={(previewValues) => update({ previewValues })}
            resolvedValues={resolvedValues}
            image={processed}
            geometry={state.geometry}
            fields={state.fields}
            fontSize={state.fontSize}
            error={error}
            saving={saving}
            onSave={() => void save()}
            nameRef={nameRef}
            passwordRef={passwordRef}
          />
        </StepCard>
      ) : null}
    </div>
  );
}
